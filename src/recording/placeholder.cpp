// placeholder until the room's first handler lands
