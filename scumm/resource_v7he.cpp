// The HE cursor cache: numbered cursors converted once from the executable, the ten most
// recent conversions kept.
#include "scumm/resource_v7he.h"

#include "common/debug.h"
#include "common/system.h"
#include "scumm/scumm_he.h"

#include <cstring>
#include <memory>

namespace Scumm {

// Shows a cursor by id, converting it only when no cache entry holds it. setCursor looks the id
// up; on a miss it takes a slot, lets the virtual extractResource and convertIcons fill it, and
// marks it valid only once the result passes its checks. Hits and fresh conversions then share the
// same path to the screen. Entries own their pixel and colour buffers until freeEntry releases
// them.
ResExtractor::ResExtractor(ScummEngine_v70he *scumm) : _vm(scumm), _extractRaw(false) {
	_exeName[0] = 0;
	memset(_cache, 0, sizeof(_cache));
}

ResExtractor::~ResExtractor() {
	for (int i = 0; i < kCacheSize; i++)
		freeEntry(_cache[i]);
}

void ResExtractor::freeEntry(CachedCursor &entry) {
	delete[] entry.pixels;
	delete[] entry.colors;
	// Clearing the pointers as well as the valid flag makes freeing the same entry again harmless.
	memset(&entry, 0, sizeof(entry));
}

// With no executable format of its own, the base class reports nothing found, so setCursor warns
// and keeps the current cursor.
int ResExtractor::extractResource(int, byte **) {
	return 0;
}

int ResExtractor::convertIcons(byte *, int, byte **, int *, int *, int *, int *, int *, byte **, int *) {
	return 0;
}

ResExtractor::CachedCursor *ResExtractor::getCachedCursorSlot() {
	CachedCursor *oldest = &_cache[0];
	for (int i = 0; i < kCacheSize; i++) {
		if (!_cache[i].valid)
			return &_cache[i];
		// A hit does not renew filledAt, so age counts from conversion, not last use: with times
		// 500, 200 and 900, the 200 entry goes.
		if (_cache[i].filledAt < oldest->filledAt)
			oldest = &_cache[i];
	}
	freeEntry(*oldest);
	return oldest;
}

ResExtractor::CachedCursor *ResExtractor::lookupCachedCursor(int id) {
	for (int i = 0; i < kCacheSize; i++)
		if (_cache[i].valid && _cache[i].cursorId == id)
			return &_cache[i];
	return nullptr;
}

void ResExtractor::setCursor(int id) {
	CachedCursor *cc = lookupCachedCursor(id);
	if (cc) {
		debug(7, "Found cursor %d in cache slot %d", id, (int)(cc - _cache));
	} else {
		cc = getCachedCursorSlot();
		assert(cc && !cc->valid);
		// A conversion that ended in a fatal message may have left its bitmap here.
		freeEntry(*cc);
		byte *raw = nullptr;
		const int size = extractResource(id, &raw);
		std::unique_ptr<byte[]> buf(raw);
		int keyColor = 0;
		const int converted = convertIcons(buf.get(), size, &cc->pixels, &cc->width, &cc->height, &cc->hotX,
		                                   &cc->hotY, &keyColor, &cc->colors, &cc->colorCount);
		buf.reset();
		// A cursor the executable lacks leaves the entry free and the current cursor shown.
		if (converted <= 0 || !cc->pixels || cc->width <= 0 || cc->height <= 0 ||
		    cc->width * cc->height > ScummEngine::kCursorPixels) {
			warning("Cursor %d cannot be had from the game's executable; the cursor stays as it is", id);
			freeEntry(*cc);
			return;
		}
		debug(7, "Adding cursor %d to cache slot %d", id, (int)(cc - _cache));
		cc->valid = true;
		cc->cursorId = id;
		cc->filledAt = _vm->_system->getMillis();
	}

	// Sent on hits too, since another cursor's colours may have been installed in between.
	if (_vm->_system->hasFeature(OSystem::kFeatureCursorPalette) && cc->colors && cc->colorCount > 0)
		_vm->_system->setCursorPalette(cc->colors, 0, cc->colorCount);

	_vm->setCursorHotspot(cc->hotX, cc->hotY);
	_vm->grabCursor(cc->pixels, cc->width, cc->height, cc->width);
}

void ScummEngine_v70he::setCursorFromImg(uint img, uint, uint) {
	_resExtractor->setCursor((int)img);
}

} // End of namespace Scumm
