#pragma once
// Placeholder until the room's handlers land.

namespace catalogue {

class TrackImport {};

}  // namespace catalogue
