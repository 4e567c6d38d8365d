// Charset renderers.
#ifndef SCUMM_CHARSET_H
#define SCUMM_CHARSET_H

#include "common/types.h"

namespace Scumm {

class ScummEngine;

class CharsetRenderer {
public:
	explicit CharsetRenderer(ScummEngine *vm);
	virtual ~CharsetRenderer();

	int getCurID() const { return _curId; }

	ScummEngine *_vm;
	byte _curId;
};

} // End of namespace Scumm

#endif
