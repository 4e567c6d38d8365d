// The platform object's accessor and the defaults of the platform interface.
#include "common/system.h"

#include "common/debug.h"
#include "common/savefile.h"

#include <strings.h>

namespace {

// Makes the platform object on demand, sends fatal errors to its quit and supplies default colour,
// message and save-file operations. A factory must be registered through setCreateFunc before the
// first instance() call, which runs it and keeps the result in s_instance. The alpha conversions
// build on the virtual RGB ones, so a back end that overrides those changes both.
OSystem *s_instance = nullptr;
OSystem::CreateFunc s_createFunc = nullptr;
OSystem::OnScreenMessageFunc s_messageFunc = nullptr;
// Set while the factory runs, so that a fatal error inside it does not try to make a
// second platform object to quit through.
bool s_creating = false;

const uint32 kOnScreenMessageDuration = 1500;

void quitThroughPlatform() {
	if (s_creating)
		return;
	// With neither an object nor a factory, instance() would itself end in error().
	if (!s_instance && !s_createFunc)
		return;
	OSystem::instance()->quit();
}

} // End of anonymous namespace

OSystem *OSystem::instance() {
	if (!s_instance)
		s_instance = createInstance();
	return s_instance;
}

OSystem *OSystem::createInstance() {
	if (!s_createFunc)
		error("No platform back end registered");
	s_creating = true;
	OSystem *system = s_createFunc();
	s_creating = false;
	if (!system)
		error("The platform back end could not be created");
	return system;
}

void OSystem::setCreateFunc(CreateFunc func) {
	s_createFunc = func;
	// An existing object keeps the quit hook even after its factory is removed.
	Common::setErrorQuit(func || s_instance ? quitThroughPlatform : nullptr);
}

void OSystem::setOnScreenMessageFunc(OnScreenMessageFunc func) {
	s_messageFunc = func;
}

bool OSystem::setGraphicsMode(const char *name) {
	if (!name)
		return false;
	if (!strcasecmp(name, "normal") || !strcasecmp(name, "default"))
		return setGraphicsMode(getDefaultGraphicsMode());

	const GraphicsMode *mode = getSupportedGraphicsModes();
	// A null table counts as an empty one.
	for (; mode && mode->name; ++mode) {
		if (!strcasecmp(mode->name, name))
			return setGraphicsMode(mode->id);
	}
	return false;
}

// Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 31, 32, 0, packed as 0xFC00.
OverlayColor OSystem::RGBToColor(uint8 r, uint8 g, uint8 b) {
	return (OverlayColor)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The lost low bits return as zeros, so 0xFC00 gives (248, 128, 0).
void OSystem::colorToRGB(OverlayColor color, uint8 &r, uint8 &g, uint8 &b) {
	r = (uint8)(((color >> 11) & 0x1F) << 3);
	g = (uint8)(((color >> 5) & 0x3F) << 2);
	b = (uint8)((color & 0x1F) << 3);
}

OverlayColor OSystem::ARGBToColor(uint8 a, uint8 r, uint8 g, uint8 b) {
	(void)a;
	return RGBToColor(r, g, b);
}

void OSystem::colorToARGB(OverlayColor color, uint8 &a, uint8 &r, uint8 &g, uint8 &b) {
	colorToRGB(color, r, g, b);
	a = 255;
}

void OSystem::showOnScreenMessage(const char *msg) {
	if (s_messageFunc && msg)
		s_messageFunc(msg, kOnScreenMessageDuration);
}

Common::SaveFileManager *OSystem::getSavefileManager() {
	return new Common::DefaultSaveFileManager();
}
