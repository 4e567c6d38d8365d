// Costume loaders and renderers.
#ifndef SCUMM_COSTUME_H
#define SCUMM_COSTUME_H

#include "common/types.h"

namespace Scumm {

class ScummEngine;

class BaseCostumeLoader {
public:
	explicit BaseCostumeLoader(ScummEngine *vm) : _vm(vm) {}
	virtual ~BaseCostumeLoader() {}

	ScummEngine *_vm;
};

class BaseCostumeRenderer {
public:
	explicit BaseCostumeRenderer(ScummEngine *vm) : _vm(vm) {}
	virtual ~BaseCostumeRenderer() {}

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
