#pragma once
// Placeholder until the room's handlers land.

namespace trimming {

class SongTrimming {};

}  // namespace trimming
