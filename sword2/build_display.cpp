// Broken Sword 2: the display of a game cycle: the frames the scripts register in seven
// lists, drawn among the location's layers in their depth order, the scroll position of
// each cycle, and full-screen messages.
#include "sword2/screen.h"

#include "common/debug.h"
#include "common/system.h"
#include "sword2/console.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Sword2 {

// Builds and shows the picture of one game cycle. Frames handed to registerFrame are filed into
// seven lists as BuildUnits that hold their final position, scale and sorting depth, and
// drawCycleFrames draws these lists between the background, parallax and foreground layers, again
// and again until finishFrame ends the cycle. The location's own layers share the sort list with
// the sprites, so resetRenderLists has to run before the frames of a new cycle are registered.
// setScrolling works out the scroll offsets that drawCycleFrames passes on as the scroll target
// when it starts. displayMsg stands apart from this: it takes over the screen with a palette of
// its own and restores the old one afterwards.
uint32 Screen::listCount(int list) const {
	// The order is the one in which the lists are drawn, from the back to the front.
	const uint32 counts[] = {_curBgp0, _curBgp1, _curBack, _curSort, _curFore, _curFgp0, _curFgp1};
	// An index outside 0 to 6 gives 0. The count at index 3 includes the places held for the
	// location's layers, not only registered sprites.
	return list >= 0 && list < 7 ? counts[list] : 0;
}

void Screen::resetRenderLists() {
	_curBgp0 = _curBgp1 = _curBack = _curFore = _curFgp0 = _curFgp1 = 0;
	// The first numberOfLayers places of the sort list belong to the location's layers, so sprites
	// are added after them. With 3 layers the first sprite goes to index 3.
	_curSort = _screenInfo.numberOfLayers;
	// The last cycle's sorting has shuffled these indices. They must be put back in order, or a
	// layer's place could be missing or appear twice.
	for (uint32 i = 0; i < _curSort; i++)
		_sortOrder[i] = (uint16)i;
}

// Picks the list by the frame's type, checks that there is room and lets the overload below fill
// the next free unit. A type that matches none of the seven lists registers nothing.
void Screen::registerFrame(byte *obMouse, byte *obGraph, byte *obMega) {
	GraphicRecord graph(obGraph);
	// The scripts register at most 6 frames on each parallax layer and 30 on the others.
	struct List {
		uint32 type;
		BuildUnit *units;
		// Points at the member counter itself, so that adding a frame through the table also
		// advances the list that drawCycleFrames reads.
		uint32 *count;
		uint32 capacity;
		const char *name;
	};
	const List lists[] = {
	    {kBgp0Sprite, _bgp0List, &_curBgp0, kMaxParallaxUnits, "_curBgp0 < 6"},
	    {kBgp1Sprite, _bgp1List, &_curBgp1, kMaxParallaxUnits, "_curBgp1 < 6"},
	    {kBackSprite, _backList, &_curBack, kMaxSortUnits, "_curBack < 30"},
	    {kSortSprite, _sortList, &_curSort, kMaxSortUnits, "_curSort < 30"},
	    {kForeSprite, _foreList, &_curFore, kMaxSortUnits, "_curFore < 30"},
	    {kFgp0Sprite, _fgp0List, &_curFgp0, kMaxParallaxUnits, "_curFgp0 < 6"},
	    {kFgp1Sprite, _fgp1List, &_curFgp1, kMaxParallaxUnits, "_curFgp1 < 6"},
	};
	// Only the low 16 bits choose the list. The overload reads the full type again for the shading
	// flag.
	const uint32 type = graph.getType() & 0xFFFF;
	for (const List &l : lists) {
		if (l.type != type)
			continue;
		// The count is also the index of the next free unit, so it must be below the capacity
		// before anything is written. For the sort list the layers use up part of the 30.
		if (*l.count >= l.capacity)
			error("Object %d registers one frame too many: %s", (int)_vm->_logic->readVar(kVarId), l.name);
		// Only the sort list is drawn through an index table; a new unit starts at its own index
		// and sortTheSortList moves it later.
		if (type == kSortSprite)
			_sortOrder[*l.count] = (uint16)*l.count;
		// The counter goes up only after the unit is filled, since the same counter gives the
		// place to fill.
		registerFrame(obMouse, obGraph, obMega, &l.units[*l.count]);
		(*l.count)++;
		return;
	}
}

// Turns an object's graphic record into a unit ready for drawing: it checks the animation and
// frame number, then works out position, size and sorting depth. obMega may be null unless the
// frame is placed by the feet, and obMouse may be null when the object has no mouse area.
void Screen::registerFrame(byte *obMouse, byte *obGraph, byte *obMega, BuildUnit *buildUnit) {
	GraphicRecord graph(obGraph);
	const uint32 animRes = graph.getAnimResource();
	if (!animRes)
		error("Object %d registers a frame of no animation", (int)_vm->_logic->readVar(kVarId));
	if (!_vm->_resman->resourceExists(animRes))
		error("Object %d registers a frame of animation %u, which does not exist", (int)_vm->_logic->readVar(kVarId), animRes);

	// The resource stays open until the end of the method, because the headers, the frame table
	// and the names in the error messages are all read from it.
	byte *file = _vm->_resman->openResource(animRes);
	if (_vm->_resman->fetchType(file) != ANIMATION_FILE)
		error("Object %d registers a frame of resource %u (%s), which is no animation", (int)_vm->_logic->readVar(kVarId),
		      animRes, ResourceName(file).text);
	AnimationHeader anim_head;
	anim_head.read(_vm->fetchAnimHeader(file));
	const uint16 frame = (uint16)graph.getAnimPc();
	if (graph.getAnimPc() < 0 || graph.getAnimPc() >= anim_head.noAnimFrames)
		error("Animation %u (%s) has no frame %d (only %d)", animRes, ResourceName(file).text, (int)graph.getAnimPc(),
		      anim_head.noAnimFrames);
	FrameTableEntry cdt_entry;
	cdt_entry.read(_vm->fetchFrameEntry(file, frame));
	FrameHeader frame_head;
	frame_head.read(_vm->fetchFrameHeader(file, frame));

	// The debugger gets a copy of the player's current frame. The number is raised by one so that
	// it counts from 1, like the total beside it.
	if (_vm->_logic->readVar(kVarId) == kPlayerRes) {
		_vm->_debugger->_playerGraphicType = graph.getType();
		_vm->_debugger->_playerAnimRes = animRes;
		_vm->_debugger->_playerAnimFrame = (uint32)graph.getAnimPc() + 1;
		_vm->_debugger->_playerAnimFrames = anim_head.noAnimFrames;
	}

	buildUnit->animResource = animRes;
	buildUnit->animPc = frame;
	// Zero marks the unit as a sprite. drawCycleFrames takes any other value in the sort list as a
	// layer number counted from 1, so a value left over from earlier use must not stay here.
	buildUnit->layerNumber = 0;
	buildUnit->shadowing = (graph.getType() & kShadedSprite) != 0;

	// A scale of 0 stands for an unscaled sprite, and processImage tests for it when it picks the
	// decoder.
	int32 scale = 0;
	// The table entry of such a frame is an offset from the mega's feet, not a screen position, so
	// offset and size both shrink or grow with the mega.
	if (cdt_entry.frameType & kFrameOffset) {
		if (!obMega)
			error("Animation %u (%s) places frame %d by the feet, but object %d has no mega", animRes,
			      ResourceName(file).text, frame, (int)_vm->_logic->readVar(kVarId));
		const MegaRecord mega(obMega);
		// The scale depends linearly on how far down the feet are, and 256 means full size. At a
		// scale of 128, a frame 100 wide and 60 high becomes 50 by 30, and an offset of -40
		// becomes -20. The products are taken in 64 bits so that they cannot overflow before the
		// division.
		scale = (int32)(((int64)mega.getScaleA() * mega.getFeetY() + mega.getScaleB()) / 256);
		buildUnit->x = (int16)(mega.getFeetX() + (int32)(((int64)cdt_entry.x * scale) / 256));
		buildUnit->y = (int16)(mega.getFeetY() + (int32)(((int64)cdt_entry.y * scale) / 256));
		buildUnit->scaledWidth = (uint16)(((int64)frame_head.width * scale) / 256);
		buildUnit->scaledHeight = (uint16)(((int64)frame_head.height * scale) / 256);
	} else {
		buildUnit->x = cdt_entry.x;
		buildUnit->y = cdt_entry.y;
		buildUnit->scaledWidth = frame_head.width;
		buildUnit->scaledHeight = frame_head.height;
	}
	buildUnit->scale = (uint16)scale;
	// Sprites are sorted by their bottom row, so the one standing lower on the screen is drawn
	// later and covers the others. With y at 100 and a height of 50 this is 149.
	buildUnit->sortY = (int16)(buildUnit->y + buildUnit->scaledHeight - 1);

	// The mouse area is registered last because it is given the finished unit with its position
	// and size.
	if (obMouse)
		_vm->_mouse->registerMouse(obMouse, buildUnit);

	_vm->_resman->closeResource(animRes);
}

void Screen::drawUnits(BuildUnit *list, uint32 count) {
	for (uint32 i = 0; i < count; i++)
		processImage(&list[i]);
}

// Sorts the indices in _sortOrder by sortY and leaves the units themselves where they are. Depths
// of 150, 90 and 120 turn the order 0, 1, 2 into 1, 2, 0. The early return also keeps the unsigned
// _curSort - 1 from wrapping when the list is empty.
void Screen::sortTheSortList() {
	if (_curSort <= 1)
		return;
	// A bubble sort keeps equal positions in registration order.
	for (uint32 i = 0; i < _curSort - 1; i++) {
		for (uint32 j = 0; j < _curSort - 1; j++) {
			if (_sortList[_sortOrder[j]].sortY > _sortList[_sortOrder[j + 1]].sortY) {
				const uint16 t = _sortOrder[j];
				_sortOrder[j] = _sortOrder[j + 1];
				_sortOrder[j + 1] = t;
			}
		}
	}
}

void Screen::drawCycleFrames() {
	// Before the first location there is neither a palette to install nor a scene to draw,
	// but the input must still be read and the cycle paced.
	if (!_screenInfo.backgroundLayerId) {
		_vm->idleUntil(_vm->millis() + kCycleLength);
		return;
	}
	// A new palette comes with a new location, so the records of the largest layer and sprite
	// start again.
	if (_screenInfo.newPalette) {
		installScreenPalette();
		_largestLayerArea = 0;
		_largestSpriteArea = 0;
	}

	setScrollTarget((int16)_screenInfo.scrollOffsetX, (int16)_screenInfo.scrollOffsetY);
	_vm->_mouse->advancePointerFrame();
	beginFrame();

	// The location's file stays open over all frames of the cycle, since the layers are fetched
	// from it in each pass.
	byte *file = _vm->_resman->openResource(_screenInfo.backgroundLayerId);
	const MScreenHeader header = _vm->readScreenOffsets(file);

	do {
		// What was drawn since the last composition is put back from here; what this frame
		// draws is marked afresh (sprites under the background too, for the frame after).
		const size_t gridSize = (size_t)_gridWide * _gridDeep;
		// The grid buffer has two halves of equal size: the first collects the marks of the
		// current frame, the second holds those of the frame before. The copy must come before the
		// clearing, or the old marks would be lost.
		byte *restore = _drawnGrid + gridSize;
		memcpy(restore, _drawnGrid, gridSize);
		memset(_drawnGrid, 0, gridSize);
		// A null pointer asks for the layers to be composed in full, otherwise only the marked
		// cells are put back.
		const byte *cells = composeInPart() ? restore : nullptr;
		// Sprites of a parallax layer are drawn only when the location has that layer, whatever
		// their list holds.
		if (header.bg_parallax[0]) {
			renderParallax(_vm->fetchBackgroundParallaxLayer(file, 0), 0, cells);
			drawUnits(_bgp0List, _curBgp0);
		}
		if (header.bg_parallax[1]) {
			renderParallax(_vm->fetchBackgroundParallaxLayer(file, 1), 1, cells);
			drawUnits(_bgp1List, _curBgp1);
		}
		renderParallax(_vm->fetchBackgroundLayer(file), 2, cells);
		drawUnits(_backList, _curBack);

		// Layers and sprites are sorted together here, which lets a sprite pass behind one layer
		// and in front of another.
		sortTheSortList();
		for (uint32 i = 0; i < _curSort; i++) {
			BuildUnit &unit = _sortList[_sortOrder[i]];
			// Layer numbers count from 1 in the unit and from 0 in the file.
			if (unit.layerNumber)
				processLayer(file, unit.layerNumber - 1);
			else
				processImage(&unit);
		}

		drawUnits(_foreList, _curFore);
		if (header.fg_parallax[0]) {
			renderParallax(_vm->fetchForegroundParallaxLayer(file, 0), 3);
			drawUnits(_fgp0List, _curFgp0);
		}
		if (header.fg_parallax[1]) {
			renderParallax(_vm->fetchForegroundParallaxLayer(file, 1), 4);
			drawUnits(_fgp1List, _curFgp1);
		}

		// Debug graphics, texts and menus come after the scene so that they lie on top of it, and
		// updateDisplay must follow them all to show them in this frame.
		_vm->_debugger->drawDebugOverlay();
		_vm->_fontRenderer->printTextBlocs();
		_vm->_mouse->animateMenus();
		updateDisplay();

		_frameCount++;
		// The frames of roughly one second are counted, then the count becomes the displayed rate
		// and a new second begins.
		if ((int32)_vm->millis() > _fpsTimeout) {
			_fps = _frameCount;
			_frameCount = 0;
			_fpsTimeout = (int32)_vm->millis() + 1000;
		}
	} while (!finishFrame() && !_vm->quitRequested());

	_vm->_resman->closeResource(_screenInfo.backgroundLayerId);
}

// Whether this frame may put the layers under the game area back only where something else was
// drawn since the last composition. Everything drawn after the background (the location's
// layers, sprites, texts) is drawn again in every frame; the layers are drawn the same at one
// scroll position, so where nothing else was drawn the buffer already holds what they give.
// Sprites drawn under the background or its parallax need the whole composition.
bool Screen::composeInPart() {
	const int32 at[5] = {_scrollX, _scrollY, _locationWide, _locationDeep, (int32)_screenInfo.backgroundLayerId};
	// The five values are compared as one block. The first call after _composeValid was cleared
	// never counts as the same, whatever _composedAt holds.
	const bool same = _composeValid && !memcmp(at, _composedAt, sizeof(at));
	// The values are stored even when they differ, so that the next frame is compared with this
	// one.
	memcpy(_composedAt, at, sizeof(at));
	_composeValid = true;
	return same && !_fullRedrawPending && !_curBgp0 && !_curBgp1;
}

// Draws one of the location's layers, numbered from 0, as a compressed sprite with transparent
// pixels. A failure of the driver ends the game with an error.
void Screen::processLayer(byte *file, uint32 layerNumber) {
	LayerHeader layer_head;
	layer_head.read(_vm->fetchLayerHeader(file, (uint16)layerNumber));

	SpriteInfo spriteInfo;
	memset(&spriteInfo, 0, sizeof(spriteInfo));
	spriteInfo.x = (int16)layer_head.x;
	spriteInfo.y = (int16)layer_head.y;
	spriteInfo.w = layer_head.width;
	spriteInfo.h = layer_head.height;
	spriteInfo.type = kSpriteTrans | kSpriteRle256Fast;
	spriteInfo.data = _vm->section(file, kResourceHeaderSize + layer_head.offset, 0, "layer data");
	// The header gives no packed size, so the limit for the decoder is all that is left of the
	// resource after the start of the data.
	spriteInfo.dataLength = _vm->resourceSize(file) - (uint32)(spriteInfo.data - file);

	const uint32 area = (uint32)layer_head.width * layer_head.height;
	if (area > _largestLayerArea) {
		_largestLayerArea = area;
		snprintf(_largestLayerInfo, sizeof(_largestLayerInfo), "largest layer:  %s layer(%d) is %dx%d",
		         ResourceName(file).text, (int)layerNumber, layer_head.width, layer_head.height);
	}

	// The location's own layer is drawn the same in every frame at one scroll position.
	_drawingLayer = true;
	// The flag must cover just this call, because sprites drawn afterwards can change from frame
	// to frame.
	const int32 rv = drawSprite(&spriteInfo);
	_drawingLayer = false;
	if (rv)
		error("Driver Error %.8x in processLayer(%d)", (uint32)rv, (int)layerNumber);
}

// Opens the unit's animation again for each drawing, since the unit keeps only the resource number
// and the frame, not a pointer.
void Screen::processImage(BuildUnit *buildUnit) {
	byte *file = _vm->_resman->openResource(buildUnit->animResource);
	FrameHeader frame_head;
	byte *frame = _vm->fetchFrameHeader(file, buildUnit->animPc);
	frame_head.read(frame);
	AnimationHeader anim_head;
	anim_head.read(_vm->fetchAnimHeader(file));
	FrameTableEntry cdt_entry;
	cdt_entry.read(_vm->fetchFrameEntry(file, buildUnit->animPc));

	uint16 spriteType = kSpriteTrans;
	if (anim_head.blend)
		spriteType |= kSpriteBlend;
	if (cdt_entry.frameType & kFrameFlipped)
		spriteType |= kSpriteFlip;
	byte *colTablePtr = nullptr;
	if (cdt_entry.frameType & kFrameFast256) {
		// The fast decoder is used only for a plain sprite. Scaling, blending or shadowing needs
		// the general one for the same data.
		if (!buildUnit->scale && !anim_head.blend && !buildUnit->shadowing)
			spriteType |= kSpriteRle256Fast;
		else
			spriteType |= kSpriteRle256;
	} else {
		switch (anim_head.runTimeComp) {
		case 0:
			spriteType |= kSpriteNoCompression;
			break;
		case 1:
			spriteType |= kSpriteRle256;
			break;
		case 2:
			// The 16-byte colour table follows the frame table directly, so its place depends on
			// the number of frames.
			colTablePtr = _vm->section(file, kResourceHeaderSize + AnimationHeader::kSize + FrameTableEntry::kSize * anim_head.noAnimFrames,
			                           16, "colour table");
			break;
		default:
			break;
		}
	}
	if (buildUnit->shadowing)
		spriteType |= kSpriteShadow;

	SpriteInfo spriteInfo;
	memset(&spriteInfo, 0, sizeof(spriteInfo));
	spriteInfo.x = buildUnit->x;
	spriteInfo.y = buildUnit->y;
	spriteInfo.w = frame_head.width;
	spriteInfo.h = frame_head.height;
	spriteInfo.scale = buildUnit->scale;
	spriteInfo.scaledWidth = buildUnit->scaledWidth;
	spriteInfo.scaledHeight = buildUnit->scaledHeight;
	spriteInfo.type = spriteType;
	spriteInfo.blend = anim_head.blend;
	spriteInfo.data = frame + FrameHeader::kSize;
	spriteInfo.dataLength = _vm->resourceSize(file) - (uint32)(spriteInfo.data - file);
	spriteInfo.colourTable = colTablePtr;

	const uint32 area = (uint32)frame_head.width * frame_head.height;
	if (area > _largestSpriteArea) {
		_largestSpriteArea = area;
		snprintf(_largestSpriteInfo, sizeof(_largestSpriteInfo), "largest sprite: %s frame(%d) is %dx%d",
		         ResourceName(file).text, buildUnit->animPc, frame_head.width, frame_head.height);
	}

	// While animations are tested, the sprite is pushed into view and framed. With a width of 100,
	// an x of 600 becomes 539 and the right edge of the frame lies at 639. The left and top limits
	// are checked last, so a sprite too large for the area still starts at 1.
	if (_vm->_logic->readVar(kVarSystemTestingAnims)) {
		if (spriteInfo.x + spriteInfo.scaledWidth > 638)
			spriteInfo.x = (int16)(639 - spriteInfo.scaledWidth);
		if (spriteInfo.y + spriteInfo.scaledHeight > 398)
			spriteInfo.y = (int16)(399 - spriteInfo.scaledHeight);
		if (spriteInfo.x < 1)
			spriteInfo.x = 1;
		if (spriteInfo.y < 1)
			spriteInfo.y = 1;
		_vm->_debugger->_rectX1 = (int16)(spriteInfo.x - 1);
		_vm->_debugger->_rectY1 = (int16)(spriteInfo.y - 1);
		_vm->_debugger->_rectX2 = (int16)(spriteInfo.x + spriteInfo.scaledWidth);
		_vm->_debugger->_rectY2 = (int16)(spriteInfo.y + spriteInfo.scaledHeight);
	}

	const int32 rv = drawSprite(&spriteInfo);
	if (rv)
		error("Driver Error %.8x with sprite %s (%d) in processImage", (uint32)rv, ResourceName(file).text,
		      (int)buildUnit->animResource);
	_vm->_resman->closeResource(buildUnit->animResource);
}

void Screen::setScrollTarget(int16 x, int16 y) {
	_scrollXTarget = x;
	_scrollYTarget = y;
}

// Moves the view one step towards the place where the player's feet are at their wanted spot on
// the screen, kept within the location.
void Screen::setScrolling() {
	// A script may fix the view.
	const int32 fixX = _vm->_logic->readVar(kVarScrollOffsetX), fixY = _vm->_logic->readVar(kVarScrollOffsetY);
	// Two zeros mean that no view is fixed. A fixed view is taken at once, without smooth steps,
	// but still kept within the maximum offsets.
	if (fixX || fixY) {
		_screenInfo.scrollOffsetX = MIN<uint16>(_screenInfo.maxScrollOffsetX, (uint16)fixX);
		_screenInfo.scrollOffsetY = MIN<uint16>(_screenInfo.maxScrollOffsetY, (uint16)fixY);
		return;
	}

	// With the player's feet at 900 and their wanted place at 320, the view should start at 580,
	// unless the location ends sooner.
	int16 tx = (int16)(_screenInfo.playerFeetX - _screenInfo.feetX);
	int16 ty = (int16)(_screenInfo.playerFeetY - _screenInfo.feetY);
	if (tx < 0)
		tx = 0;
	else if (tx > (int16)_screenInfo.maxScrollOffsetX)
		tx = (int16)_screenInfo.maxScrollOffsetX;
	if (ty < 0)
		ty = 0;
	else if (ty > (int16)_screenInfo.maxScrollOffsetY)
		ty = (int16)_screenInfo.maxScrollOffsetY;

	// A flag of 2 asks for a jump straight to the target. It is set to 1 so that later cycles
	// scroll smoothly.
	if (_screenInfo.scrollFlag == 2) {
		debug(5, "init scroll");
		_screenInfo.scrollOffsetX = (uint16)tx;
		_screenInfo.scrollOffsetY = (uint16)ty;
		_screenInfo.scrollFlag = 1;
		return;
	}

	// The step grows with the distance, so the view slows down as it comes near. With a
	// _scrollFraction of 16, a distance of 40 gives 1 + 40 / 16 = 3 pixels, before the cap. The
	// added 1 keeps the last few pixels from never being covered.
	auto step = [this](uint16 &offset, int16 target) {
		const int d = offset - target;
		if (d < 0) {
			int s = 1 + (-d) / _scrollFraction;
			if (s > kMaxScrollStep)
				s = kMaxScrollStep;
			offset = (uint16)(offset + s);
		} else if (d > 0) {
			int s = d / _scrollFraction + 1;
			if (s > kMaxScrollStep)
				s = kMaxScrollStep;
			offset = (uint16)(offset - s);
		}
	};
	step(_screenInfo.scrollOffsetX, tx);
	step(_screenInfo.scrollOffsetY, ty);
}

// Shows a text alone on the screen. A positive time is a number of seconds, while 0 waits for a
// mouse button or a key.
void Screen::displayMsg(byte *text, int time) {
	debug(2, "DisplayMsg: %s", text);
	if (getFadeStatus() != kFadeBlack) {
		fadeDown(0.75f);
		waitForFade();
	}

	_vm->_mouse->setPointer(0);
	_vm->_mouse->setLuggage(0);
	_vm->_mouse->closeMenusAtOnce();
	clearGameArea();

	byte *text_spr = _vm->_fontRenderer->makeTextSprite(text, 640, 187, _vm->_speechFont, 194);
	FrameHeader frame;
	frame.read(text_spr);

	SpriteInfo spriteInfo;
	memset(&spriteInfo, 0, sizeof(spriteInfo));
	// A message that waits for input is centred on the screen; a timed one ends at the bottom of
	// the game area.
	spriteInfo.x = (int16)(_screenWide / 2 - frame.width / 2);
	if (!time)
		spriteInfo.y = (int16)(_screenDeep / 2 - frame.height / 2 - kMenuDeep);
	else
		spriteInfo.y = (int16)(kGameAreaDeep - frame.height);
	spriteInfo.w = frame.width;
	spriteInfo.h = frame.height;
	spriteInfo.type = kSpriteDisplayAlign | kSpriteNoCompression | kSpriteTrans;
	spriteInfo.data = text_spr + FrameHeader::kSize;
	spriteInfo.dataLength = (uint32)frame.width * frame.height;

	// The old palette must be saved before the message's own palette is set, as it is put back at
	// the end.
	byte oldPal[256 * 4];
	memcpy(oldPal, _palette, sizeof(oldPal));
	const int32 rv = drawSprite(&spriteInfo);
	if (rv)
		error("Driver Error %.8x (in DisplayMsg)", (uint32)rv);

	byte pal[256 * 4];
	memset(pal, 0, sizeof(pal));
	// Of the two colours given to makeTextSprite, 187 becomes white and 194 stays black like all
	// the rest.
	pal[187 * 4 + 0] = 255;
	pal[187 * 4 + 1] = 255;
	pal[187 * 4 + 2] = 255;
	setPalette(0, 256, pal, 0);
	fadeUp(0.75f);
	// The text sprite belongs to this method. It can go once drawSprite has put it in the buffer.
	free(text_spr);
	waitForFade();

	if (time > 0) {
		_vm->idleUntil(_vm->millis() + time * 1000);
	} else {
		// A request to quit also ends the wait. The display is updated in each round so that the
		// window stays alive while nothing happens.
		while (!_vm->quitRequested()) {
			PendingMouseEvent *me = _vm->takeMouseEvent();
			if ((me && (me->buttons & (kButtonLeftDown | kButtonRightDown))) || _vm->takeKey())
				break;
			updateDisplay();
			_vm->_system->delayMillis(50);
		}
	}

	fadeDown(0.75f);
	waitForFade();
	clearGameArea();
	// The old palette comes back only after the text was faded out and cleared, so the message is
	// never seen in the wrong colours.
	setPalette(0, 256, oldPal, 0);
	fadeUp(0.75f);
}

} // End of namespace Sword2
