#include "engine/sound_sink.h"
