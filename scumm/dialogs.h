// The SCUMM in-game dialogs: messages, pause box, questions, value bars, main menu.
#ifndef SCUMM_DIALOGS_H
#define SCUMM_DIALOGS_H

#include "common/str.h"
#include "gui/dialog.h"
#include "gui/message.h"

namespace Scumm {

class ScummEngine;

// A message that any key or click closes.
class InfoDialog : public GUI::MessageDialog {
public:
	InfoDialog(ScummEngine *scumm, int res);
	InfoDialog(ScummEngine *scumm, const Common::String &message);

	ScummEngine *_vm;
};

// The pause box: Space closes it.
class PauseDialog : public InfoDialog {
public:
	PauseDialog(ScummEngine *scumm, int res);
};

// A yes or no question: result 1 for yes, 0 for no, -1 after Escape.
class ConfirmDialog : public InfoDialog {
public:
	ConfirmDialog(ScummEngine *scumm, const Common::String &message);
};

// A bar that shows a value from minVal to maxVal; incKey and decKey move it. Its result
// is the final value.
class ValueDisplayDialog : public GUI::Dialog {
public:
	ValueDisplayDialog(const Common::String &label, int minVal, int maxVal, int val, uint16 incKey, uint16 decKey);

	int runModal() override;

	Common::String _label;
	int _min, _max;
	uint16 _incKey, _decKey;
	int _value;
};

// The in-game main menu.
class MainMenuDialog : public GUI::Dialog {
public:
	explicit MainMenuDialog(ScummEngine *scumm);

	int runModal() override;

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
