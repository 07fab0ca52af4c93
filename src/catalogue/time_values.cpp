#include "catalogue/time_values.h"
