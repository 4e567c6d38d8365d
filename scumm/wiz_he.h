// Wiz images and polygons of the HE games.
#ifndef SCUMM_WIZ_HE_H
#define SCUMM_WIZ_HE_H

namespace Scumm {

class ScummEngine_v70he;

class Wiz {
public:
	explicit Wiz(ScummEngine_v70he *vm);
	virtual ~Wiz();

	ScummEngine_v70he *_vm;
};

} // End of namespace Scumm

#endif
