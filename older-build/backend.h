// The older build's SDL back end, its start-up variant and the rest of what its main installs.
#ifndef OLDER_BUILD_BACKEND_H
#define OLDER_BUILD_BACKEND_H

class OSystem;
struct StartupVariant;

namespace OlderBuild {

// A new SDL back end with the older build's input mapping.
OSystem *createBackend();

// The configuration file, defaults and command line of pellmar-zoth.
extern const StartupVariant kStartupVariant;

// Before anything else runs: the back end, the start-up variant and the older forms of the
// shared units (volume rows, SCUMM volumes, subtitle files, line readers, Sky compacts).
void install();

} // End of namespace OlderBuild

#endif
