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

#define SCUMM_COSTUME_CLASS(name, base) \
	class name : public base { \
	public: \
		explicit name(ScummEngine *vm); \
	};

SCUMM_COSTUME_CLASS(ClassicCostumeLoader, BaseCostumeLoader)
SCUMM_COSTUME_CLASS(ClassicCostumeRenderer, BaseCostumeRenderer)
SCUMM_COSTUME_CLASS(AkosCostumeLoader, BaseCostumeLoader)
SCUMM_COSTUME_CLASS(AkosRenderer, BaseCostumeRenderer)
SCUMM_COSTUME_CLASS(NESCostumeLoader, BaseCostumeLoader)
SCUMM_COSTUME_CLASS(NESCostumeRenderer, BaseCostumeRenderer)
SCUMM_COSTUME_CLASS(C64CostumeLoader, BaseCostumeLoader)
SCUMM_COSTUME_CLASS(C64CostumeRenderer, BaseCostumeRenderer)

#undef SCUMM_COSTUME_CLASS

} // End of namespace Scumm

#endif
