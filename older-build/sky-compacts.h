// The Beneath a Steel Sky compacts compiled into pellmar-zoth: the "sky.cpt" found when the
// program was built (the fetched freeware data), which it reads in place of the file.
#ifndef OLDER_BUILD_SKY_COMPACTS_H
#define OLDER_BUILD_SKY_COMPACTS_H

#include "common/types.h"

namespace OlderBuild {

// Null when the build found no "sky.cpt".
const byte *skyCompactImage();
uint32 skyCompactImageSize();

} // End of namespace OlderBuild

#endif
