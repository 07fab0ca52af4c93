#pragma once
// Placeholder until the room's handlers land.

namespace plan {

class PlanPresentation {};

}  // namespace plan
