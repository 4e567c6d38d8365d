// Verbs: the verb slot record.
#ifndef SCUMM_VERBS_H
#define SCUMM_VERBS_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

struct VerbSlot {
	Common::Rect curRect;
	Common::Rect oldRect; // left -1: nothing drawn
	uint16 verbid;        // 0: slot free
	uint8 color, hicolor, dimcolor, bkcolor;
	uint8 type;           // 0 text, 1 image
	uint8 charset_nr;
	uint8 curmode;        // 0 hidden, 1 shown, 2 dimmed
	uint16 saveid;
	uint8 key;
	bool center;
	uint8 prep;
	uint16 imgindex;
};

} // End of namespace Scumm

#endif
