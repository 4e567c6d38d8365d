// The older build's input translation: the handheld's controls as the main back end maps
// them, with the cursor keys also driving the virtual pointer, every key release passed
// on, and only the handheld's buttons 0 to 18 kept.
#ifndef OLDER_BUILD_INPUT_MAP_H
#define OLDER_BUILD_INPUT_MAP_H

#include "backends/gp2x/input-map.h"

namespace OlderBuild {

// The handheld's last button.
enum { kLastButton = 18 };

class InputMapper {
public:
	typedef Gp2x::InputMapper::Result Result;

	// Works on the controls' state in base (its pointer and buttons), which the back end
	// owns and steps.
	explicit InputMapper(Gp2x::InputMapper &base) : _base(base) {}

	Gp2x::VirtualPointer &pointer() { return _base.pointer(); }
	bool buttonDown(int button) const { return button <= kLastButton && _base.buttonDown(button); }

	// Translates one SDL event, as Gp2x::InputMapper::translate without a remap hook.
	Result translate(const SDL_Event &sdl, const Gp2x::InputGeometry &geo, OSystem::Event &event);

private:
	Gp2x::InputMapper &_base;
};

} // End of namespace OlderBuild

#endif
