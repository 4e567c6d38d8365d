// Which of the two programs runs.
#include "common/build-variant.h"

namespace Common {

namespace {

bool olderBuild = false;

} // End of anonymous namespace

bool isOlderBuild() {
	return olderBuild;
}

void setOlderBuild(bool older) {
	olderBuild = older;
}

} // End of namespace Common
