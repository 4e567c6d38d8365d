// Wiz images: block lookup, the raw and RLE codecs, drawing, the draw queue, captures and
// the process requests.
#include "scumm/wiz_he.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

namespace Scumm {

namespace {

const uint32 kUnbounded = 0xFFFFFFFF;

// The bytes from p to the end of the resource holding it; unbounded for other memory.
uint32 sizeFromResource(const byte *p) {
	const byte *limit = searchLimit(p);
	if (!limit)
		return kUnbounded;
	return limit > p ? (uint32)(limit - p) : 0;
}

// The payload of the first child of the block at block[0..avail) with the tag.
const byte *findChild(uint32 tag, const byte *block, uint32 avail, uint32 *outSize) {
	if (avail < 8)
		return nullptr;
	uint32 total = READ_BE_UINT32(block + 4);
	if (total > avail)
		total = avail;
	uint32 off = 8;
	while (off + 8 <= total) {
		const uint32 sz = READ_BE_UINT32(block + off + 4);
		if (sz < 8 || sz > total - off)
			return nullptr;
		if (READ_BE_UINT32(block + off) == tag) {
			if (outSize)
				*outSize = sz - 8;
			return block + off + 8;
		}
		off += sz;
	}
	return nullptr;
}

// Walks one RLE line to the pixel x of it: the code there and how far into it x lies.
// False when the line ends first.
struct RleHit {
	byte code;
	int offset;        // pixels into the code
	const byte *data;  // the code's colour (run) or bytes (literal)
};

bool rleWalkTo(const byte *line, uint32 lineSize, int x, RleHit &hit) {
	uint32 pos = 0;
	while (pos < lineSize) {
		const byte code = line[pos++];
		int n;
		uint32 dataLen;
		if (code & 1) {
			n = code >> 1;
			dataLen = 0;
		} else if (code & 2) {
			n = (code >> 2) + 1;
			dataLen = 1;
		} else {
			n = (code >> 2) + 1;
			dataLen = n;
		}
		if (dataLen > lineSize - pos)
			return false;
		if (x < n) {
			hit.code = code;
			hit.offset = x;
			hit.data = line + pos;
			return true;
		}
		x -= n;
		pos += dataLen;
	}
	return false;
}

// The line y of an RLE picture and its byte count; false past the data.
bool rleLine(const byte *data, uint32 srcSize, int y, const byte *&line, uint32 &lineSize) {
	uint32 pos = 0;
	for (int i = 0;; i++) {
		if (srcSize - pos < 2 || pos > srcSize)
			return false;
		const uint32 n = READ_LE_UINT16(data + pos);
		if (n > srcSize - pos - 2)
			return false;
		if (i == y) {
			line = data + pos + 2;
			lineSize = n;
			return true;
		}
		pos += 2 + n;
	}
}

} // End of anonymous namespace

Wiz::Wiz(ScummEngine_v70he *vm) : _vm(vm), _imagesNum(0), _clipOverrideEnabled(false) {
	memset(_images, 0, sizeof(_images));
	_clipOverride = Common::Rect(0, 0, 0, 0);
}

Wiz::~Wiz() {
}

// ---- block lookup ----

const byte *Wiz::findWizBlockIn(uint32 tag, const byte *res, uint32 resSize, int state, uint32 *size) {
	if (!res || resSize < 8)
		return nullptr;
	if (state < 0 || READ_BE_UINT32(res) != makeTag('M', 'U', 'L', 'T'))
		return findChild(tag, res, resSize, size);

	uint32 avail = READ_BE_UINT32(res + 4);
	if (avail > resSize)
		avail = resSize;
	const byte *wrap = findChild(makeTag('W', 'R', 'A', 'P'), res, avail, nullptr);
	if (wrap) {
		wrap -= 8;
		uint32 offsSize = 0;
		const byte *offs = findChild(makeTag('O', 'F', 'F', 'S'), wrap, (uint32)(res + avail - wrap), &offsSize);
		if (!offs)
			return nullptr;
		if ((uint32)state >= offsSize / 4)
			error("Wiz image has no state %d (it has %u)", state, offsSize / 4);
		// Each entry is the state's AWIZ block, counted from the OFFS block.
		const uint32 entry = READ_LE_UINT32(offs + 4 * state);
		const uint32 blockAt = (uint32)(offs - 8 - res);
		if (entry <= avail && blockAt <= avail - entry) {
			const byte *stateBlock = offs - 8 + entry;
			const byte *found = findChild(tag, stateBlock, (uint32)(res + avail - stateBlock), size);
			if (found)
				return found;
		}
	} else {
		return nullptr;
	}
	const byte *defa = findChild(makeTag('D', 'E', 'F', 'A'), res, avail, nullptr);
	if (!defa)
		return nullptr;
	return findChild(tag, defa - 8, (uint32)(res + avail - (defa - 8)), size);
}

const byte *Wiz::findWizBlock(uint32 tag, int resNum, int state, uint32 *size) {
	const byte *res = _vm->getResourceAddress(rtImage, resNum);
	if (!res)
		return nullptr;
	return findWizBlockIn(tag, res, ResourceManager::blockSize(res), state, size);
}

int Wiz::transparentColor() {
	if (_vm->VAR_WIZ_TCOLOR == 0xFF)
		return -1;
	return _vm->globalVar(_vm->VAR_WIZ_TCOLOR);
}

} // End of namespace Scumm
