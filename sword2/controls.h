// Broken Sword 2: the control panel's dialogs.
#ifndef SWORD2_CONTROLS_H
#define SWORD2_CONTROLS_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// The start-up question: 1 start, 0 when a game was restored.
class StartDialog {
public:
	explicit StartDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

// The restore dialog: 1 when a game was restored.
class RestoreDialog {
public:
	explicit RestoreDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

// The dialogs of the system bar: 1 when confirmed.
class OptionsDialog {
public:
	explicit OptionsDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

class QuitDialog {
public:
	explicit QuitDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

class SaveDialog {
public:
	explicit SaveDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

class RestartDialog {
public:
	explicit RestartDialog(Sword2Engine *vm) : _vm(vm) {}
	int32 runModal();

private:
	Sword2Engine *_vm;
};

} // End of namespace Sword2

#endif
