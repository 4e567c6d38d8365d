// Which of the two programs runs: pellmar-zoth keeps older forms of a few units (volume
// rows, SCUMM volumes, Sky compacts, subtitle files, line readers) in the shared libraries.
#ifndef COMMON_BUILD_VARIANT_H
#define COMMON_BUILD_VARIANT_H

namespace Common {

// False unless the program's main set it, before anything else ran.
bool isOlderBuild();
void setOlderBuild(bool older);

} // End of namespace Common

#endif
