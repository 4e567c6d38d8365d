// The older build's SDL back end and its start-up variant, for its main to install.
#ifndef OLDER_BUILD_BACKEND_H
#define OLDER_BUILD_BACKEND_H

class OSystem;
struct StartupVariant;

namespace OlderBuild {

// A new SDL back end with the older build's input mapping.
OSystem *createBackend();

// The configuration file, defaults and command line of pellmar-zoth.
extern const StartupVariant kStartupVariant;

} // End of namespace OlderBuild

#endif
