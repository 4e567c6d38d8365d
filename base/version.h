// The version texts now live in common/version.h; kept so older includes still build.
#include "common/version.h"
