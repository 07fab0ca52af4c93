#include "plan/plan_search.h"
