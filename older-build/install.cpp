// What pellmar-zoth's main installs before anything runs. A file of its own, outside the
// unity batches: only the program links start-up and the plugin list it needs.
#include "older-build/backend.h"

#include "base/startup.h"
#include "common/build-variant.h"
#include "common/system.h"
#include "older-build/sky-store.h"
#include "older-build/text-lines.h"
#include "scumm/korean.h"
#include "sky/compact.h"

namespace OlderBuild {

void install() {
	OSystem::setCreateFunc(createBackend);
	setStartupVariant(&kStartupVariant);
	Common::setOlderBuild(true);
	Scumm::setKoreanSubtitleReader(readKoreanSubtitles);
	Sky::SkyCompact::useSource(&skyStore());
}

} // End of namespace OlderBuild
