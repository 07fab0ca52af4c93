#pragma once
// Placeholder until the room's handlers land.

namespace recording {

class PlanPosition {};

}  // namespace recording
