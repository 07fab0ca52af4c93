#include "cdaudio/pcm_player.h"
