// Hit zones: loading the maps, hit testing, and their debug outlines.
#include "saga/isomap.h"
#include "saga/objectmap.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/console.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace Saga {

// Loads a scene's clickable regions from a binary resource, finds the one under a point and
// outlines them for debugging. ObjectMap::load walks the whole resource once to check its sizes,
// then builds each HitZone from the same bytes, so both passes must follow one record layout. A
// hit test asks the zones in load order and each zone tries its own areas; the number of points
// decides an area's shape. In isometric scenes the stored points are tile coordinates, so the
// drawing code converts the tested point to tiles and projects the outlines to the screen.
HitZone::HitZone(MemoryReadStreamEndian *readStream, int index) : _index(index), _clickAreas(nullptr) {
	_flags = readStream->readByte();
	_clickAreasCount = readStream->readByte();
	_rightButtonVerb = readStream->readByte();
	readStream->readByte();
	_nameIndex = readStream->readUint16();
	_scriptNumber = readStream->readUint16();
	if (readStream->failed())
		error("ObjectMap::load wrong resourceLength");

	// Zeroed, so the points pointers start null; at least one element is asked for, because calloc
	// of zero may return null and look like a failure.
	_clickAreas = (ClickArea *)calloc(_clickAreasCount ? _clickAreasCount : 1, sizeof(ClickArea));
	if (!_clickAreas)
		error("%s Memory allocation error.", "HitZone::HitZone");
	for (int i = 0; i < _clickAreasCount; i++) {
		ClickArea &area = _clickAreas[i];
		// The point count is little-endian in every game.
		area.pointsCount = readStream->readUint16LE();
		if (area.pointsCount == 0)
			error("HitZone::HitZone zone %d area %d has no points", index, i);
		// A point takes 4 bytes, so 3 points need 12 left. Checking first keeps the count from
		// asking for memory the resource cannot fill.
		if (readStream->failed() || (uint32)area.pointsCount * 4 > readStream->remaining())
			error("ObjectMap::load wrong resourceLength");
		area.points = (Common::Point *)malloc(sizeof(Common::Point) * area.pointsCount);
		if (!area.points)
			error("%s Memory allocation error.", "HitZone::HitZone");
		for (int j = 0; j < area.pointsCount; j++) {
			area.points[j].x = readStream->readSint16();
			area.points[j].y = readStream->readSint16();
		}
	}
}

HitZone::~HitZone() {
	for (int i = 0; i < _clickAreasCount; i++)
		free(_clickAreas[i].points);
	free(_clickAreas);
}

bool HitZone::getSpecialPoint(Common::Point &specialPoint) const {
	for (int i = 0; i < _clickAreasCount; i++) {
		if (_clickAreas[i].pointsCount == 1) {
			specialPoint = _clickAreas[i].points[0];
			return true;
		}
	}
	return false;
}

bool HitZone::hitTest(const Common::Point &testPoint) {
	if (!(_flags & kHitZoneEnabled))
		return false;
	// An area of one point is never hit. A rectangle includes both corners: (10,10) and (20,20)
	// hold x = 20 but not 21, and the first point must be the top left one.
	for (int i = 0; i < _clickAreasCount; i++) {
		const ClickArea &area = _clickAreas[i];
		if (area.pointsCount == 2) {
			const Common::Point *p = area.points;
			if (testPoint.x >= p[0].x && testPoint.x <= p[1].x && testPoint.y >= p[0].y && testPoint.y <= p[1].y)
				return true;
		} else if (area.pointsCount > 2) {
			if (pointInPolygon(area.points, area.pointsCount, testPoint))
				return true;
		}
	}
	return false;
}

void HitZone::draw(SagaEngine *vm, Surface *ds, int color) {
	const bool iso = vm->_scene->isIsometric();
	for (int i = 0; i < _clickAreasCount; i++) {
		const ClickArea &area = _clickAreas[i];
		const Common::Point *points = area.points;
		Common::Point *converted = nullptr;
		if (iso) {
			converted = (Common::Point *)malloc(sizeof(Common::Point) * area.pointsCount);
			for (int j = 0; j < area.pointsCount; j++)
				converted[j] = vm->_isoMap->project(Location(area.points[j].x, area.points[j].y, 0));
			points = converted;
		}
		if (area.pointsCount == 2) {
			// Projection can change which corner lies left or on top, so the edges are sorted. The
			// added 1 is there because a Rect's right and bottom edges are exclusive.
			const int left = MIN(points[0].x, points[1].x), right = MAX(points[0].x, points[1].x);
			const int top = MIN(points[0].y, points[1].y), bottom = MAX(points[0].y, points[1].y);
			ds->frameRect(Common::Rect((int16)left, (int16)top, (int16)(right + 1), (int16)(bottom + 1)), color);
		} else if (area.pointsCount > 2) {
			ds->drawPolyLine(points, area.pointsCount, color);
		}
		// Null outside isometric scenes, which free accepts.
		free(converted);
	}
}

void ObjectMap::load(const byte *resourcePointer, size_t resourceLength) {
	load(resourcePointer, resourceLength, _vm->isBigEndian());
}

void ObjectMap::load(const byte *resourcePointer, size_t resourceLength, bool bigEndian) {
	// An empty resource leaves the map as it was.
	if (resourceLength == 0)
		return;
	if (resourceLength < 4)
		error("ObjectMap::load wrong resourceLength");
	MemoryReadStreamEndian readS(resourcePointer, (uint32)resourceLength, bigEndian);
	const int count = readS.readSint16();
	if (count < 0)
		error("ObjectMap::load _hitZoneListCount < 0");
	// The whole map is checked before anything is made of it.
	MemoryReadStreamEndian check(resourcePointer, (uint32)resourceLength, bigEndian);
	check.skip(2);
	for (int i = 0; i < count; i++) {
		check.readByte();
		const int areas = check.readByte();
		// The verb, a skipped byte, the name index and the script number: 1 + 1 + 2 + 2 bytes, as
		// the HitZone constructor reads them.
		check.skip(6);
		if (check.failed())
			error("ObjectMap::load wrong resourceLength");
		for (int a = 0; a < areas; a++) {
			const uint32 points = check.readUint16LE();
			// A failed read is left to the next test, so a cut-off resource is reported as a wrong
			// length and not as an empty area.
			if (points == 0 && !check.failed())
				error("HitZone::HitZone zone %d area %d has no points", i, a);
			if (check.failed() || points * 4 > check.remaining())
				error("ObjectMap::load wrong resourceLength");
			check.skip(points * 4);
		}
	}
	if (count < 0)
		error("ObjectMap::load _hitZoneListCount < 0");
	if (_hitZoneList)
		error("ObjectMap::load _hitZoneList != NULL");
	_hitZoneList = (HitZone **)calloc(count ? count : 1, sizeof(HitZone *));
	if (!_hitZoneList)
		error("%s Memory allocation error.", "ObjectMap::load");
	// Zones count as loaded one by one, so a zone that ends the program frees the others.
	for (int i = 0; i < count; i++) {
		_hitZoneList[i] = new HitZone(&readS, i);
		_hitZoneListCount = i + 1;
	}
}

// Leaves a null list and a count of 0, the state load demands, so a filled map must be freed
// before the next load; freeing an empty one changes nothing.
void ObjectMap::freeMem() {
	if (_hitZoneList) {
		for (int i = 0; i < _hitZoneListCount; i++)
			delete _hitZoneList[i];
		free(_hitZoneList);
		_hitZoneList = nullptr;
	}
	_hitZoneListCount = 0;
}

HitZone *ObjectMap::getHitZone(int16 index) {
	if (index < 0 || index >= _hitZoneListCount)
		error("ObjectMap::getHitZone wrong index 0x%X", (unsigned)(uint16)index);
	return _hitZoneList[index];
}

// Where zones overlap, the one loaded first wins.
int ObjectMap::hitTest(const Common::Point &testPoint) {
	for (int i = 0; i < _hitZoneListCount; i++)
		if (_hitZoneList[i]->hitTest(testPoint))
			return i;
	return -1;
}

void ObjectMap::draw(Surface *drawSurface, const Common::Point &testPoint, int color, int color2) {
	Common::Point point = testPoint;
	if (_vm->_scene->isIsometric())
		point = _vm->_isoMap->tileCoordsOfScreenPoint(point);
	const int hitZoneIndex = hitTest(point);
	for (int i = 0; i < _hitZoneListCount; i++)
		_hitZoneList[i]->draw(_vm, drawSurface, hitZoneIndex == i ? color2 : color);
	if (hitZoneIndex != -1) {
		char text[32];
		snprintf(text, sizeof(text), "hitZone %d", hitZoneIndex);
		_vm->_font->drawText(_vm->_font->fontForRole(0), drawSurface, text, Common::Point(2, 2),
		                     kDebugTextColor, kDebugTextEffectColor, kFontEffectOutline);
	}
}

void ObjectMap::cmdInfo() {
	char text[64];
	snprintf(text, sizeof(text), "%d zone(s) loaded.\n\n", _hitZoneListCount);
	_vm->_console->consolePrintf("%s", text);
}

} // End of namespace Saga
