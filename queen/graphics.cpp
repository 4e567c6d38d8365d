// The bobs of a room (moving and animated sprites), their drawing, and the room setup.
#include "queen/graphics.h"

#include "common/debug.h"
#include "common/util.h"
#include "queen/display.h"
#include "queen/grid.h"
#include "queen/logic.h"
#include "queen/resource.h"
#include "queen/queen.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Queen {

// A box of four -1 marks a bob without a clip box of its own: drawBob() compares against it and
// then takes the box its caller passed. clear() puts it back.
const Box BobSlot::_defaultBox(-1, -1, -1, -1);
// Both edges are inclusive, hence the -1. This box ends at the room zone, so bobs drawn with it
// stay off the panel; drawBobs() takes the full one when the display is in fullscreen.
const Box Graphics::_gameScreenBox(0, 0, GAME_SCREEN_WIDTH - 1, ROOM_ZONE_HEIGHT - 1);
const Box Graphics::_fullScreenBox(0, 0, GAME_SCREEN_WIDTH - 1, GAME_SCREEN_HEIGHT - 1);

// ---- BobSlot ----

void BobSlot::curPos(int16 xx, int16 yy) {
	// Placing a bob also makes it active, so sortBobs() will pick it up. The frame is left as it
	// was and has to be set separately.
	active = true;
	x = xx;
	y = yy;
}

// Prepares a straight walk in the manner of Bresenham: one pixel along the longer axis per step,
// with total gathering the shorter distance until a side step is due. From (0,0) to (4,2) total
// starts at 1 and the bob passes (1,0), (2,1), (3,1) and (4,2).
void BobSlot::move(int16 dstx, int16 dsty, int16 spd) {
	active = true;
	moving = true;
	endx = dstx;
	endy = dsty;
	// sortBobs() takes this many steps per call; with 0 the bob would stay in the moving state and
	// not arrive.
	speed = (spd < 1) ? 1 : spd;

	int16 deltax = (int16)(endx - x);
	if (deltax < 0) {
		dx = (uint16)-deltax;
		xdir = -1;
	} else {
		dx = (uint16)deltax;
		xdir = 1;
	}
	int16 deltay = (int16)(endy - y);
	if (deltay < 0) {
		dy = (uint16)-deltay;
		ydir = -1;
	} else {
		dy = (uint16)deltay;
		ydir = 1;
	}

	// Equal distances count as y-major. scaleWalkSpeed() reads this choice too, so it has to be
	// called after move().
	if (dx > dy) {
		total = dy / 2;
		xmajor = true;
	} else {
		total = dx / 2;
		xmajor = false;
	}

	// The first step is taken at once. A move to the place where the bob already stands ends here,
	// since moveOneStep() finds it arrived and clears moving.
	moveOneStep();
}

// Arrival is tested before stepping, so moving is cleared one call after the last pixel. At that
// point the shorter axis is set to its end value, which absorbs what rounding may have left over.
void BobSlot::moveOneStep() {
	if (xmajor) {
		if (x == endx) {
			y = endy;
			moving = false;
		} else {
			x += xdir;
			total += dy;
			if (total > dx) {
				y += ydir;
				total -= dx;
			}
		}
	} else {
		if (y == endy) {
			x = endx;
			moving = false;
		} else {
			y += ydir;
			total += dx;
			if (total > dy) {
				x += xdir;
				total -= dy;
			}
		}
	}
}

// The buffer pointer tells the two kinds of animation apart: set, it is a list of frames with
// their own durations; null, it is a plain run between two frame numbers.
void BobSlot::animOneStep() {
	if (anim.string.buffer != nullptr) {
		--anim.speed;
		// Testing for <= 0 lets a list entry whose speed divides down to 0 last a single call.
		if (anim.speed <= 0) {
			++anim.string.curPos;
			// An entry with frame 0 closes the list and sends the animation back to its start. A
			// list must therefore have that entry, and a real one before it.
			if (anim.string.curPos->frame == 0)
				anim.string.curPos = anim.string.buffer;
			frameNum = anim.string.curPos->frame;
			// List speeds are divided by 4 to get the number of calls an entry lasts: 10 gives 2.
			anim.speed = (int16)(anim.string.curPos->speed / 4);
		}
	} else {
		--anim.speed;
		if (anim.speed == 0) {
			anim.speed = anim.speedBak;
			const int16 nf = (int16)(frameNum + frameDir);
			// At the end of a run the direction turns or the frame restarts, and the step below
			// then applies. For frames 5 to 7 at frame 7, rebound turns the direction to -1 and
			// shows 6; otherwise the frame is put at 4 and the step makes it 5.
			if (nf > anim.normal.lastFrame || nf < anim.normal.firstFrame) {
				if (anim.normal.rebound)
					frameDir = (int16)-frameDir;
				else
					frameNum = (uint16)(anim.normal.firstFrame - 1);
			}
			frameNum = (uint16)(frameNum + frameDir);
		}
	}
}

// Keeps the pointer and does not copy the list, so the buffer must stay in place while the bob
// uses it; that is why Graphics holds _newAnim and _cutAnim. The first frame shows at once, and
// xflip is left alone.
void BobSlot::animString(const AnimFrame *animBuf) {
	active = true;
	animating = true;
	anim.string.buffer = animBuf;
	anim.string.curPos = animBuf;
	frameNum = animBuf->frame;
	anim.speed = (int16)(animBuf->speed / 4);
}

// The null buffer selects the plain run in animOneStep(). Unlike animString() this also overwrites
// xflip. The speed is taken as a count of calls, so callers divide the data's value by 4
// beforehand.
void BobSlot::animNormal(uint16 firstFrame, uint16 lastFrame, uint16 spd, bool rebound, bool flip) {
	active = true;
	animating = true;
	frameNum = firstFrame;
	anim.speed = (int16)spd;
	anim.speedBak = (int16)spd;
	anim.string.buffer = nullptr;
	anim.normal.firstFrame = firstFrame;
	anim.normal.lastFrame = lastFrame;
	anim.normal.rebound = rebound;
	frameDir = 1;
	xflip = flip;
}

// Gives speed in proportion to the bob's scale, halved for mostly vertical walks. With ms 6 and
// scale 50 a horizontal walk gets 3 and a vertical one 1. A result of 0 becomes 1, or the walk
// would not end.
void BobSlot::scaleWalkSpeed(uint16 ms) {
	if (!xmajor)
		ms /= 2;
	speed = (int16)(scale * ms / 100);
	if (speed == 0)
		speed = 1;
}

void BobSlot::clear() {
	clear(_defaultBox);
}

// Position, frame number and speed keep their old values; the bob is just switched off and its
// scale, flip and box are reset.
void BobSlot::clear(const Box &defaultBox) {
	active = false;
	xflip = false;
	animating = false;
	anim.string.buffer = nullptr;
	moving = false;
	scale = 100;
	box = defaultBox;
}

// ---- Graphics ----

Graphics::Graphics(QueenEngine *vm)
    : _sortedBobsCount(0), _numFurnitureAnimated(0), _numFurnitureAnimatedLen(0), _numFurnitureStatic(0),
      _numFrames(0), _cameraBob(0), _vm(vm) {
	for (int i = 0; i < MAX_BOBS_NUMBER; ++i)
		_bobs[i] = BobSlot();
	memset(_sortedBobs, 0, sizeof(_sortedBobs));
	memset(_newAnim, 0, sizeof(_newAnim));
	memset(_cutAnim, 0, sizeof(_cutAnim));
	memset(_personFrames, 0, sizeof(_personFrames));
	for (int i = 0; i < MAX_BOBS_NUMBER; ++i)
		_bobs[i].clear();
	_shrinkBuffer.reset();
	// The one buffer that all shrunken bobs share. It belongs to this object and is freed in the
	// destructor.
	_shrinkBuffer.data = new uint8[BOB_SHRINK_BUF_SIZE];
}

Graphics::~Graphics() {
	delete[] _shrinkBuffer.data;
}

// Frame 1 is the pointer that loadPanel() unpacks, so that has to run first.
void Graphics::setupMouseCursor() {
	const BobFrame *bf = _vm->bankMan()->fetchFrame(1);
	_vm->display()->setCursor(bf->data, bf->width, bf->height);
}

// Here x and y are the top left corner on the frame: drawBobs() has already taken off the hotspot
// and the scroll. The picture is shrunk if needed, cut to the box and handed on as a source
// address, a position and a size.
void Graphics::drawBob(const BobSlot *bs, const BobFrame *bf, const Box *bbox, int16 x, int16 y) {
	debug(9, "Graphics::drawBob(%d, %d, %d)", bs->frameNum, x, y);

	// From here on bf may point to the shared buffer, whose content lasts until the next shrunken
	// bob. Scales of 100 and more use the frame at its own size.
	if (bs->scale < 100) {
		shrinkFrame(bf, bs->scale);
		bf = &_shrinkBuffer;
	}
	const int w = bf->width;
	const int h = bf->height;

	Box box = (bs->box == BobSlot::_defaultBox) ? *bbox : bs->box;
	// Boxes set from the game data must not reach outside the frame.
	box.x1 = MAX<int16>(box.x1, 0);
	box.y1 = MAX<int16>(box.y1, 0);
	box.x2 = MIN<int16>(box.x2, GAME_SCREEN_WIDTH - 1);
	box.y2 = MIN<int16>(box.y2, GAME_SCREEN_HEIGHT - 1);

	// Shrinking can bring a side down to 0, and the clamping above can turn a box outside the
	// frame inside out.
	if (w == 0 || h == 0 || box.x1 > box.x2 || box.y1 > box.y2)
		return;
	if (!(x + w > box.x1 && y + h > box.y1 && x <= box.x2 && y <= box.y2))
		return;

	const uint8 *src = bf->data;
	int x_new = x, y_new = y;
	int w_new = w, h_new = h;
	int x_skip = 0, y_skip = 0;

	// Cut on the left: at x -5 a frame 20 wide skips 5 columns and keeps 15, starting at 0.
	if (x_new < box.x1) {
		x_skip = box.x1 - x_new;
		w_new -= x_skip;
		x_new = box.x1;
	}
	if (y_new < box.y1) {
		y_skip = box.y1 - y_new;
		h_new -= y_skip;
		y_new = box.y1;
	}
	if (x_new + w_new > box.x2 + 1)
		w_new = box.x2 - x_new + 1;
	if (y_new + h_new > box.y2 + 1)
		h_new = box.y2 - y_new + 1;

	// Rows are still w apart in the source, whatever width remains visible, so w also goes along
	// as the pitch.
	src += w * y_skip;
	if (!bs->xflip) {
		src += x_skip;
	} else {
		// Mirrored, the left side of the screen shows the right end of the source, so a cut on one
		// side drops columns from the other. For x -5 and width 20 the offset is 20 - 15 - 5 = 0:
		// source columns 0 to 14 remain. drawBobSprite() wants the right edge, here 0 + 14.
		src += w - w_new - x_skip;
		x_new += w_new - 1;
	}
	_vm->display()->drawBobSprite(src, (uint16)x_new, (uint16)y_new, (uint16)w_new, (uint16)h_new, (uint16)w,
	                              bs->xflip);
}

// Frame 0 stands for an empty place, which is blanked as a 32x32 rectangle.
void Graphics::drawInventoryItem(uint32 frameNum, uint16 x, uint16 y) {
	if (frameNum != 0) {
		const BobFrame *bf = _vm->bankMan()->fetchFrame(frameNum);
		_vm->display()->drawPanelItem(bf->data, x, y, bf->width, bf->height);
	} else {
		_vm->display()->drawPanelItem(nullptr, x, y, 32, 32);
	}
}

// Draws the picture into the backdrop itself, where it scrolls with the room and costs no bob. The
// frame slot given is just a workspace: it is filled, pasted from and erased again, so callers
// pass one that is not in use.
void Graphics::pasteBob(uint16 objNum, uint16 image) {
	const GraphicData *pgd = _vm->logic()->graphicData(objNum);
	_vm->bankMan()->unpack(pgd->firstFrame, image, BANK_ROOM);
	const BobFrame *bf = _vm->bankMan()->fetchFrame(image);
	_vm->display()->pasteToBackdrop(bf->data, pgd->x, pgd->y, bf->width, bf->height);
	_vm->bankMan()->eraseFrame(image);
}

// Nearest-pixel reduction into the shared buffer, with the size rounded: 45x61 at 50% becomes
// 23x31.
void Graphics::shrinkFrame(const BobFrame *bf, uint16 percentage) {
	const uint16 new_w = (uint16)((bf->width * percentage + 50) / 100);
	const uint16 new_h = (uint16)((bf->height * percentage + 50) / 100);
	if ((uint32)new_w * new_h >= BOB_SHRINK_BUF_SIZE)
		error("Graphics::shrinkFrame(): a %dx%d frame at %d%% does not fit the shrink buffer (new_w * new_h < "
		      "BOB_SHRINK_BUF_SIZE)",
		      bf->width, bf->height, percentage);

	// The hotspot is copied unscaled, as drawBobs() scales it from the original frame.
	_shrinkBuffer.width = new_w;
	_shrinkBuffer.height = new_h;
	_shrinkBuffer.xhotspot = bf->xhotspot;
	_shrinkBuffer.yhotspot = bf->yhotspot;
	// Also covers a percentage of 0, which gives a size of 0 and would otherwise divide by zero
	// below.
	if (new_w == 0 || new_h == 0)
		return;

	// One source index per destination column and row.
	const uint16 n = MAX(new_w, new_h);
	if (_shrinkIndex.size() < n)
		_shrinkIndex.resize(n);
	uint16 *idx = &_shrinkIndex[0];
	// At 50% this gives 0, 2, 4 and so on. For 23 columns the last index is 44, inside the 45 of
	// the source; the rounding of the new size keeps the last index below the old one at other
	// percentages too.
	for (uint16 i = 0; i < n; ++i)
		idx[i] = (uint16)(i * 100 / percentage);

	uint8 *dst = _shrinkBuffer.data;
	for (uint16 r = 0; r < new_h; ++r) {
		const uint8 *src = bf->data + idx[r] * bf->width;
		for (uint16 c = 0; c < new_w; ++c)
			*dst++ = src[idx[c]];
	}
}

namespace {

// Bobs with a smaller y are drawn first, so those lower on the screen cover them. The elements
// sorted are pointers, hence the double indirection. qsort() gives no order to equal elements, so
// without the address test bobs on the same line could change places between frames.
int compareBobDrawOrder(const void *a, const void *b) {
	const BobSlot *bob1 = *(const BobSlot *const *)a;
	const BobSlot *bob2 = *(const BobSlot *const *)b;
	const int d = bob1->y - bob2->y;
	if (d != 0)
		return d;
	// equal y: slot order
	return (bob1 < bob2) ? -1 : (bob1 > bob2 ? 1 : 0);
}

} // End of anonymous namespace

// Advances the active bobs by one tick and collects them for drawBobs(). Animation and movement
// happen here, so calling this more than once per frame speeds them up. Sorting comes last because
// it depends on the y reached after moving.
void Graphics::sortBobs() {
	_sortedBobsCount = 0;
	for (int32 i = 0; i < MAX_BOBS_NUMBER; ++i) {
		BobSlot *pbs = &_bobs[i];
		if (pbs->active) {
			_sortedBobs[_sortedBobsCount] = pbs;
			++_sortedBobsCount;

			if (pbs->animating) {
				pbs->animOneStep();
				// A frame number above 500 asks for the room's sound: 512 plays it and shows frame
				// 12. The 500 must come off before drawBobs() uses the number to fetch a frame.
				if (pbs->frameNum > 500) {
					if (_vm->sound())
						_vm->sound()->playSfx(_vm->logic()->roomSfx(_vm->logic()->currentRoom()), false);
					pbs->frameNum -= 500;
				}
			}
			if (pbs->moving) {
				// The loop also stops on arrival, so a fast bob does not step on after its goal.
				for (int16 j = 0; pbs->moving && j < pbs->speed; ++j)
					pbs->moveOneStep();
			}
		}
	}
	qsort(_sortedBobs, _sortedBobsCount, sizeof(BobSlot *), compareBobDrawOrder);
}

// Works on the list made by the last sortBobs(); active is tested again for bobs cleared since
// then.
void Graphics::drawBobs() {
	const Box *bobBox = _vm->display()->fullscreen() ? &_fullScreenBox : &_gameScreenBox;
	const int16 scroll = (int16)_vm->display()->horizontalScroll();
	for (int i = 0; i < _sortedBobsCount; ++i) {
		BobSlot *pbs = _sortedBobs[i];
		if (pbs->active) {
			const BobFrame *pbf = _vm->bankMan()->fetchFrame(pbs->frameNum);
			uint16 xh = pbf->xhotspot;
			uint16 yh = pbf->yhotspot;
			// In a mirrored picture the hotspot lies as far from the right edge as it did from the
			// left: 10 in a width of 30 becomes 20.
			if (pbs->xflip)
				xh = (uint16)(pbf->width - xh);
			if (pbs->scale != 100) {
				xh = (uint16)(xh * pbs->scale / 100);
				yh = (uint16)(yh * pbs->scale / 100);
			}
			// Bob positions are room positions, so the scroll comes off x: a bob at 400 with
			// hotspot 20 and scroll 100 is drawn at 280.
			const int16 x = (int16)(pbs->x - xh - scroll);
			const int16 y = (int16)(pbs->y - yh);
			drawBob(pbs, pbf, bobBox, x, y);
		}
	}
}

void Graphics::clearBobs() {
	for (int32 i = 0; i < MAX_BOBS_NUMBER; ++i)
		_bobs[i].clear();
}

// Ends walks where they are; the bobs stay active and go on animating.
void Graphics::stopBobs() {
	for (int32 i = 0; i < MAX_BOBS_NUMBER; ++i)
		_bobs[i].moving = false;
}

BobSlot *Graphics::bob(int index) {
	assert(index >= 0 && index < MAX_BOBS_NUMBER);
	return &_bobs[index];
}

// Breaks a speech into lines and places them as one block. With flags 0 it goes above the bob,
// with 2 it is centred around column 160 at textY, and otherwise it goes to textX and textY. An
// empty text returns early, as the last character is looked at below.
void Graphics::setBobText(const BobSlot *pbs, const char *text, int textX, int textY, int color, int flags) {
	if (text[0] == '\0')
		return;

	char textCopy[MAX_STRING_SIZE];
	size_t length = strlen(text);
	if (length > MAX_STRING_LENGTH - 1)
		length = MAX_STRING_LENGTH - 1;
	memcpy(textCopy, text, length);
	textCopy[length] = '\0';
	// Text ending in a letter gets a full stop: "Hello" becomes "Hello.", while "Hello!" stays.
	// The cast makes accented characters, negative where char is signed, count as letters. The
	// length was cut one short of MAX_STRING_LENGTH to leave a place for the dot.
	if ((uint8)textCopy[length - 1] >= 'A') {
		textCopy[length++] = '.';
		textCopy[length] = '\0';
	}

	// Cut the text into lines of at most 8, each ending at the first blank after its
	// twentieth character.
	enum { MAX_LINES = 8 };
	char lines[MAX_LINES][MAX_STRING_SIZE];
	int lineCount = 0;
	const bool hebrew = _vm->resource() && _vm->resource()->getLanguage() == 'H';
	if (!hebrew) {
		size_t lineStart = 0;
		// The blank that ends a line stays in it and counts for its width. The last character
		// closes the last line whatever its length, and text beyond the eighth line is dropped.
		for (size_t i = 0; i < length && lineCount < MAX_LINES; ++i) {
			const size_t lineLength = i - lineStart + 1;
			if ((textCopy[i] == ' ' && lineLength > 20) || i == length - 1) {
				memcpy(lines[lineCount], textCopy + lineStart, lineLength);
				lines[lineCount][lineLength] = '\0';
				++lineCount;
				lineStart = i + 1;
			}
		}
	} else {
		// Scanned from the end: the first line holds the end of the text.
		size_t lineEnd = length;
		for (size_t n = length; n > 0 && lineCount < MAX_LINES; --n) {
			const size_t i = n - 1;
			const size_t lineLength = lineEnd - i;
			if ((textCopy[i] == ' ' && lineLength > 20) || i == 0) {
				memcpy(lines[lineCount], textCopy + i, lineLength);
				lines[lineCount][lineLength] = '\0';
				++lineCount;
				lineEnd = i;
			}
		}
	}

	int maxLineWidth = 0;
	for (int i = 0; i < lineCount; ++i) {
		const int width = _vm->display()->textWidth(lines[i]);
		if (maxLineWidth < width)
			maxLineWidth = width;
	}

	int x, y, width;
	// The block ends 16 pixels above the bob's scaled height, with 9 pixels per line. For y 120,
	// height 50 and two lines it starts at 120 - 50 - 18 - 16 = 36.
	if (flags == 0) {
		const BobFrame *pbf = _vm->bankMan()->fetchFrame(pbs->frameNum);
		const int height = (pbf->height * pbs->scale) / 100;
		width = (pbf->width * pbs->scale) / 100;
		x = pbs->x;
		y = pbs->y - height - 9 * lineCount - 16;
	} else if (flags == 2) {
		width = 0;
		x = 160 - maxLineWidth / 2;
		y = textY;
	} else {
		width = 0;
		x = textX;
		y = textY;
	}

	x -= _vm->display()->horizontalScroll();

	// There is no room above the bob, so the block moves to the top and to one side: right of a
	// bob in the left half of the screen, left of one in the right half. In the other cases with
	// flags 0 it is centred on the bob.
	if (y < 0) {
		y = 0;
		if (x <= 159)
			x += width / 2;
		else
			x -= maxLineWidth + width / 2;
	} else if (flags == 0) {
		x -= maxLineWidth / 2;
	}

	// Keeps the block on the screen, with a margin of 4 pixels on the side it ran over.
	if (x < 0)
		x = 4;
	else if (x + maxLineWidth > GAME_SCREEN_WIDTH)
		x = GAME_SCREEN_WIDTH - maxLineWidth - 4;

	// setText() takes no colour argument, so the current colour is set before the lines.
	_vm->display()->textCurrentColor((uint8)color);
	for (int i = 0; i < lineCount; ++i) {
		// Shorter lines are centred within the widest one.
		const int lineX = x + (maxLineWidth - _vm->display()->textWidth(lines[i])) / 2;
		debug(7, "Setting text '%s' at (%i, %i)", lines[i], lineX, y + 9 * i);
		_vm->display()->setText((uint16)lineX, (uint16)(y + 9 * i), lines[i]);
	}
}

// Recomputes foreground bobs from a fixed start position and half the scroll, so no error builds
// up. drawBobs() takes off the full scroll as well, which makes them pass at one and a half times
// the room's speed: in room 17 at scroll 100, 250 - 50 - 100 = 100.
void Graphics::handleParallax(uint16 roomNum) {
	const uint16 scrollx = _vm->display()->horizontalScroll();
	const int16 h = (int16)(scrollx / 2);
	switch (roomNum) {
	case 17:
		_bobs[8].x = (int16)(250 - h);
		break;
	case 43:
		_bobs[5].x = (int16)(320 - h);
		break;
	case 51:
		_bobs[5].x = (int16)(280 - h);
		break;
	case 67:
		_bobs[5].x = (int16)(600 - h);
		break;
	case 69:
		_vm->sceneAnimation()->updateShakingScene();
		break;
	case 74:
		_vm->sceneAnimation()->updateLoopingScene();
		break;
	case 90:
		_bobs[5].x = (int16)(340 - h);
		_bobs[6].x = (int16)(50 - h);
		_bobs[7].x = (int16)(79 - h);
		break;
	case 100:
		_bobs[5].x = (int16)(410 - h);
		_bobs[6].x = (int16)(790 - h);
		break;
	case 116:
		// -1 stops update() from following a bob, so the scroll can be driven from here. It grows
		// by 4 per call until it reaches 80. Bobs 1 and 20 advance by the same 4 and so stand
		// still on the screen, while 2 and 21 fall back by 6.
		_cameraBob = -1;
		if (scrollx <= 79) {
			_vm->display()->setHorizontalScroll((uint16)(scrollx + 4));
			_bobs[1].x += 4;
			_bobs[20].x += 4;
			_bobs[2].x -= 2;
			_bobs[21].x -= 2;
		}
		break;
	case 123:
		_bobs[21].x += 2;
		_bobs[21].y += 2;
		break;
	default:
		break;
	}
}

// The order matters: the room's bank must be loaded before pictures are unpacked from it, and the
// furniture set up before the objects, whose bobs and frame slots are numbered after it.
void Graphics::setupNewRoom(const char *room, uint16 roomNum, const int16 *furniture, uint16 furnitureCount) {
	clearBobs();

	char filename[20];
	snprintf(filename, sizeof(filename), "%s.BBK", room);
	_vm->bankMan()->load(filename, BANK_ROOM);

	_numFrames = FRAMES_JOE + 8; // 39, the first frame slot of the room
	setupRoomFurniture(furniture, furnitureCount);
	setupRoomObjects();

	// These rooms start with the camera on bob 0; in room 116 handleParallax() then lets go of it.
	if (roomNum >= 90)
		_cameraBob = 0;
}

// The list is copied because the bob keeps a pointer to it, and into a buffer apart from _newAnim
// so that resetPersonAnim() can return to the usual animation. frameCount has to include the
// closing entry with frame 0, or playback runs on into what the buffer held before.
void Graphics::setBobCutawayAnim(uint16 bobNum, bool xflip, const AnimFrame *af, uint8 frameCount) {
	assert(bobNum < 21 && frameCount < 30);
	memcpy(_cutAnim[bobNum], af, sizeof(AnimFrame) * frameCount);
	_bobs[bobNum].xflip = xflip;
	_bobs[bobNum].animString(_cutAnim[bobNum]);
}

// For example "012,008,013,008,000,000" gives frame 12 with speed 8, frame 13 with speed 8, and
// the closing entry. atoi() stops at the commas. The target needs room for 30 entries: 29 and the
// closing one.
void Graphics::fillAnimBuffer(const char *anim, AnimFrame *af) {
	// Entries of 8 characters: the frame from the first, the speed from the fifth.
	const size_t len = strlen(anim);
	int count = 0;
	for (size_t pos = 0; pos + 1 <= len; pos += 8) {
		const int frame = atoi(anim + pos);
		if (frame == 0)
			break;
		if (count == 29)
			error("Graphics::fillAnimBuffer(): animation '%s' has more than 29 frames", anim);
		af[count].frame = (uint16)frame;
		af[count].speed = (uint16)(pos + 4 < len ? atoi(anim + pos + 4) : 0);
		++count;
	}
	af[count].frame = 0;
	af[count].speed = 0;
}

// Counts the different pictures an animation needs, with the sound mark of 500 taken off: frames
// 12, 512 and 13 count as 2. This has to agree with the number setupPersonAnim() unpacks, as
// allocPerson() reserves slots by it.
uint16 Graphics::countAnimFrames(const char *anim) {
	AnimFrame afbuf[30];
	fillAnimBuffer(anim, afbuf);

	bool frames[256];
	memset(frames, 0, sizeof(frames));
	uint16 count = 0;
	for (const AnimFrame *af = afbuf; af->frame != 0; ++af) {
		uint16 frameNum = af->frame;
		if (frameNum > 500)
			frameNum -= 500;
		if (frameNum >= 256)
			error("Graphics::countAnimFrames(): animation '%s' uses frame %d", anim, frameNum);
		if (!frames[frameNum]) {
			frames[frameNum] = true;
			++count;
		}
	}
	return count;
}

// Gathers the animation records whose key is the object's first frame, unpacks their pictures in
// ascending order from firstImage, and rewrites the list from bank frames to slots. For a hidden
// object the pictures are unpacked but neither the list nor the bob's place is touched.
void Graphics::setupObjectAnim(const GraphicData *gd, uint16 firstImage, uint16 bobNum, bool visible) {
	if (bobNum >= ARRAYSIZE(_newAnim))
		error("Graphics::setupObjectAnim(): bob %d cannot take an animation", bobNum);

	int16 tempFrames[20];
	memset(tempFrames, 0, sizeof(tempFrames));
	uint16 numTempFrames = 0;
	uint16 numAnimFrames = 0;
	AnimFrame *paf = _newAnim[bobNum];

	for (uint16 i = 1; i <= _vm->logic()->graphicAnimCount(); ++i) {
		const GraphicAnim *pga = _vm->logic()->graphicAnim(i);
		if (pga->keyFrame != gd->firstFrame)
			continue;
		// Frames can be negative, which means mirrored. They stay signed here and lose the sign
		// when unpacked.
		int16 frame = pga->frame;
		if (frame > 500)
			frame -= 500;
		bool foundMatchingFrame = false;
		for (uint16 j = 0; j < numTempFrames; ++j) {
			if (tempFrames[j] == frame) {
				foundMatchingFrame = true;
				break;
			}
		}
		if (!foundMatchingFrame) {
			if (numTempFrames >= 19)
				error("Graphics::setupObjectAnim(): more than 19 frames in animation %d (numTempFrames < 20)",
				      gd->firstFrame);
			tempFrames[numTempFrames++] = frame;
		}
		if (visible) {
			if (numAnimFrames >= 29)
				error("Graphics::setupObjectAnim(): more than 29 entries in animation %d", gd->firstFrame);
			paf[numAnimFrames].frame = (uint16)pga->frame;
			paf[numAnimFrames].speed = pga->speed;
			++numAnimFrames;
		}
	}
	if (visible) {
		paf[numAnimFrames].frame = 0;
		paf[numAnimFrames].speed = 0;
	}

	// Insertion sort. The position in this table decides the slot, so unpacking and the rewriting
	// of the list below both rely on this order.
	for (uint16 i = 1; i < numTempFrames; ++i) {
		for (uint16 j = i; j > 0 && tempFrames[j - 1] > tempFrames[j]; --j)
			SWAP(tempFrames[j - 1], tempFrames[j]);
	}

	// the record's last frame gives the number of frames to unpack
	const uint16 count = MIN<uint16>((uint16)MAX<int16>(gd->lastFrame, 0), numTempFrames);
	for (uint16 i = 0; i < count; ++i)
		_vm->bankMan()->unpack((uint32)ABS(tempFrames[i]), firstImage + i, BANK_ROOM);

	BobSlot *pbs = bob(bobNum);
	pbs->animating = false;
	if (visible) {
		pbs->curPos(gd->x, gd->y);
		// After sorting, a negative frame would be first. One is enough to mirror the bob, since
		// the flip belongs to the bob and not to a frame.
		if (numTempFrames && tempFrames[0] < 0)
			pbs->xflip = true;
		// With firstImage 40, the entries 10, 512 and 12 become 40, 541 and 41: the sound mark is
		// taken off for the search and put back. The cast to int16 restores the sign of mirrored
		// frames.
		for (AnimFrame *af = paf; af->frame != 0; ++af) {
			int16 frameNum = (int16)af->frame;
			const bool sfx = frameNum > 500;
			if (sfx)
				frameNum -= 500;
			for (uint16 j = 0; j < numTempFrames; ++j) {
				if (tempFrames[j] == frameNum) {
					af->frame = (uint16)(firstImage + j + (sfx ? 500 : 0));
					break;
				}
			}
		}
		if (paf->frame != 0)
			pbs->animString(paf);
	}
}

// Unpacks the pictures of a person's animation after slot curImage and returns the last slot used.
// With curImage 50, the frames 12, 515 and 12 become 51, 552 and 51, and the result is 52.
uint16 Graphics::setupPersonAnim(const ActorData *ad, const char *anim, uint16 curImage) {
	debug(9, "Graphics::setupPersonAnim(%s, %d)", anim, curImage);
	// Remembers the first slot, so that refreshObject() can fill the same ones again.
	_personFrames[ad->bobNum] = curImage + 1;

	AnimFrame *animFrames = _newAnim[ad->bobNum];
	fillAnimBuffer(anim, animFrames);
	uint16 frameCount[256];
	memset(frameCount, 0, sizeof(frameCount));
	for (AnimFrame *af = animFrames; af->frame != 0; ++af) {
		uint16 frameNum = af->frame;
		if (frameNum > 500)
			frameNum -= 500;
		if (frameNum >= 256)
			error("Graphics::setupPersonAnim(): animation '%s' uses frame %d", anim, frameNum);
		frameCount[frameNum] = 1;
	}
	// Turns the marks into running numbers from 1 in ascending frame order. The unpacking loop
	// below goes through the table in the same order, which keeps numbers and slots in step.
	uint16 n = 1;
	for (int i = 1; i < 256; ++i) {
		if (frameCount[i])
			frameCount[i] = n++;
	}
	for (AnimFrame *af = animFrames; af->frame != 0; ++af) {
		if (af->frame > 500)
			af->frame = (uint16)(curImage + frameCount[af->frame - 500] + 500);
		else
			af->frame = (uint16)(curImage + frameCount[af->frame]);
	}
	for (int i = 1; i < 256; ++i) {
		if (frameCount[i]) {
			++curImage;
			_vm->bankMan()->unpack((uint32)i, curImage, ad->bankNum);
		}
	}
	if (animFrames->frame != 0)
		_bobs[ad->bobNum].animString(animFrames);
	return curImage;
}

// Starts the stored list from its beginning, for instance after another animation was played on
// the bob. After erasePersonAnim() the list is empty and nothing happens.
void Graphics::resetPersonAnim(uint16 bobNum) {
	assert(bobNum < ARRAYSIZE(_newAnim));
	if (_newAnim[bobNum][0].frame != 0)
		_bobs[bobNum].animString(_newAnim[bobNum]);
}

// Zeroing the first entry is enough to mark the list as empty. The bob itself stays active with
// its current frame.
void Graphics::erasePersonAnim(uint16 bobNum) {
	assert(bobNum < ARRAYSIZE(_newAnim));
	_newAnim[bobNum][0].frame = 0;
	BobSlot *pbs = bob(bobNum);
	pbs->animating = false;
	pbs->anim.string.buffer = nullptr;
}

void Graphics::eraseAllAnims() {
	for (int i = 1; i <= 16; ++i)
		_newAnim[i][0].frame = 0;
}

void Graphics::clearPersonFrames() {
	memset(_personFrames, 0, sizeof(_personFrames));
}

// Brings an object's bob in line with its current name and image, and returns the last frame slot
// it used, or _numFrames if nothing was unpacked.
uint16 Graphics::refreshObject(uint16 obj) {
	debug(6, "Graphics::refreshObject(%X)", obj);
	uint16 curImage = _numFrames;

	Logic *logic = _vm->logic();
	const uint16 room = logic->currentRoom();
	ObjectData *pod = logic->objectData(obj);
	// A room's objects are those after roomData(room) up to and including roomData(room + 1);
	// others have no bob to refresh.
	if (pod->image == 0 || obj <= logic->roomData(room) || obj > logic->roomData(room + 1))
		return curImage;

	if (pod->image == -3 || pod->image == -4) {
		if (pod->name > 0) {
			const uint16 bobNum = logic->findBob(obj);
			if (bobNum == 0 || bobNum > 3)
				return curImage;
			// Persons set up before go back into their old slots. setupPerson() takes the slot
			// before the first one, hence the -1: for a first slot of 51 it gets 50.
			if (_personFrames[bobNum] == 0)
				_personFrames[bobNum] = curImage;
			else
				curImage = _personFrames[bobNum] - 1;
			curImage = setupPerson(obj - logic->roomData(room), curImage);
			return curImage;
		}
	} else if (pod->name >= 0 && pod->image > 0) {
		// Above 5000 the object was pasted into the backdrop; when refreshed it is shown as a bob
		// with the picture number less 5000.
		const uint16 image = (uint16)(pod->image > 5000 ? pod->image - 5000 : pod->image);
		const GraphicData *pgd = logic->graphicData(image);
		const uint16 bobNum = logic->findBob(obj);
		curImage = logic->findFrame(obj);
		if (bobNum != 0) {
			BobSlot *pbs = bob(bobNum);
			if (pgd->firstFrame < 0) {
				setupObjectAnim(pgd, curImage, bobNum, pod->name > 0);
				curImage = (uint16)(curImage + MAX<int16>(pgd->lastFrame, 1) - 1);
			} else if (pgd->lastFrame != 0) {
				pbs->animating = false;
				const uint16 firstImage = curImage;
				// The loop advances before unpacking, so it has to start one slot early.
				--curImage;
				const uint16 lastFrame = (uint16)ABS(pgd->lastFrame);
				for (uint16 j = (uint16)pgd->firstFrame; j <= lastFrame; ++j) {
					++curImage;
					_vm->bankMan()->unpack(j, curImage, BANK_ROOM);
				}
				pbs->curPos(pgd->x, pgd->y);
				pbs->frameNum = firstImage;
				if (pgd->speed > 0)
					pbs->animNormal(firstImage, curImage, pgd->speed / 4, pgd->lastFrame < 0, false);
			} else {
				_vm->bankMan()->unpack((uint32)pgd->firstFrame, curImage, BANK_ROOM);
				pbs->curPos(pgd->x, pgd->y);
				pbs->frameNum = curImage;
			}
		}
		return curImage;
	}

	// bob 0 is Joe's and never an object's
	const uint16 bobNum = logic->findBob(obj);
	if (bobNum != 0)
		bob(bobNum)->clear();
	return curImage;
}

// Gives still pieces the bobs from 20 and animated ones the bobs from 5, in separate passes so
// that the frame slots of the still ones come first. setupRoomObjects() continues from the three
// counts kept here. The furniture list is read from index 1 to furnitureCount.
void Graphics::setupRoomFurniture(const int16 *furniture, uint16 furnitureCount) {
	uint16 curImage = FRAMES_JOE + 7; // 38
	_numFurnitureStatic = 0;
	_numFurnitureAnimated = 0;
	_numFurnitureAnimatedLen = 0;

	for (uint16 i = 1; i <= furnitureCount; ++i) {
		const int16 obj = furniture[i];
		if (obj > 0 && obj <= 5000) {
			const GraphicData *pgd = _vm->logic()->graphicData(obj);
			if (pgd->lastFrame == 0) {
				++_numFurnitureStatic;
				++curImage;
				_vm->bankMan()->unpack((uint32)pgd->firstFrame, curImage, BANK_ROOM);
				BobSlot *pbs = bob(19 + _numFurnitureStatic);
				pbs->curPos(pgd->x, pgd->y);
				pbs->frameNum = curImage;
			}
		}
	}

	for (uint16 i = 1; i <= furnitureCount; ++i) {
		const int16 obj = furniture[i];
		if (obj > 0 && obj <= 5000) {
			const GraphicData *pgd = _vm->logic()->graphicData(obj);
			if (pgd->lastFrame != 0) {
				// The sign of the last frame is a flag: 3 to -6 means frames 3 to 6 played back
				// and forth.
				const bool rebound = pgd->lastFrame < 0;
				const uint16 lastFrame = (uint16)ABS(pgd->lastFrame);
				++_numFurnitureAnimated;
				const uint16 image = curImage + 1;
				for (int k = pgd->firstFrame; k <= lastFrame; ++k) {
					++curImage;
					_vm->bankMan()->unpack((uint32)k, curImage, BANK_ROOM);
					++_numFurnitureAnimatedLen;
				}
				BobSlot *pbs = bob(4 + _numFurnitureAnimated);
				pbs->animNormal(image, curImage, pgd->speed / 4, rebound, false);
				pbs->curPos(pgd->x, pgd->y);
			}
		}
	}

	for (uint16 i = 1; i <= furnitureCount; ++i) {
		const int16 obj = furniture[i];
		// The slot after the last one in use serves as workspace; pasteBob() empties it again, so
		// it is not counted.
		if (obj > 5000)
			pasteBob((uint16)(obj - 5000), curImage + 1);
	}
}

// Hands out bobs and frame slots in object order, after those of the furniture. Hidden objects use
// up theirs too, so showing or hiding one does not shift the numbers of those after it.
void Graphics::setupRoomObjects() {
	Logic *logic = _vm->logic();
	const uint16 room = logic->currentRoom();
	uint16 curImage = (uint16)(FRAMES_JOE + 7 + _numFurnitureStatic + _numFurnitureAnimatedLen);
	const uint16 firstRoomObj = (uint16)(logic->roomData(room) + 1);
	const uint16 lastRoomObj = logic->roomData(room + 1);

	// Bobs 1 to 3 are the persons' and come back on in setupPerson().
	for (int i = 1; i <= 3; ++i)
		_bobs[i].active = false;

	uint16 numObjectStatic = 0;
	uint16 numObjectAnimated = 0;

	// furniture-like objects: still pictures, animations and placeholders
	for (uint16 i = firstRoomObj; i <= lastRoomObj; ++i) {
		ObjectData *pod = logic->objectData(i);
		const int graphic = pod->image > 5000 ? pod->image - 5000 : pod->image;
		if (graphic > logic->numGraphics()) {
			// from damaged tables or a save: there is no such picture to show
			warning("Object %u shows picture %d of the %u there are", (uint)i, graphic, (uint)logic->numGraphics());
			pod->image = -1;
		}
		if (pod->image == -1) {
			// a still bob kept for the object
			++numObjectStatic;
			++curImage;
		} else if (pod->image == -2) {
			// an animated bob kept for the object
			++numObjectAnimated;
		} else if (pod->image > 0 && pod->image <= 5000) {
			const GraphicData *pgd = logic->graphicData(pod->image);
			const bool visible = pod->name > 0;
			if (pgd->firstFrame < 0) {
				++numObjectAnimated;
				const uint16 curBob = 4 + _numFurnitureAnimated + numObjectAnimated;
				setupObjectAnim(pgd, curImage + 1, curBob, visible);
				// Advances by the record's number of frames whether the object is visible or not:
				// with curImage 44 and 6 frames, slots 45 to 50 are taken.
				curImage = (uint16)(curImage + pgd->lastFrame);
			} else if (pgd->lastFrame != 0) {
				++numObjectAnimated;
				const uint16 curBob = 4 + _numFurnitureAnimated + numObjectAnimated;
				const uint16 firstFrame = curImage + 1;
				const uint16 lastFrame = (uint16)ABS(pgd->lastFrame);
				for (int j = pgd->firstFrame; j <= lastFrame; ++j) {
					++curImage;
					_vm->bankMan()->unpack((uint32)j, curImage, BANK_ROOM);
				}
				if (visible) {
					BobSlot *pbs = bob(curBob);
					pbs->curPos(pgd->x, pgd->y);
					pbs->frameNum = firstFrame;
					if (pgd->speed > 0)
						pbs->animNormal(firstFrame, curImage, pgd->speed / 4, pgd->lastFrame < 0, false);
				}
			} else {
				++numObjectStatic;
				++curImage;
				const uint16 curBob = 19 + _numFurnitureStatic + numObjectStatic;
				BobSlot *pbs = bob(curBob);
				pbs->clear();
				_vm->bankMan()->unpack((uint32)pgd->firstFrame, curImage, BANK_ROOM);
				pbs->frameNum = curImage;
				if (visible)
					pbs->curPos(pgd->x, pgd->y);
			}
		} else if (pod->image > 5000) {
			// Pasted into the picture below, but the logic counts its bob place and
			// frame slots as for any picture: the objects after it are found where they
			// are shown, and the object itself when it is redrawn as a bob.
			const GraphicData *pgd = logic->graphicData(pod->image - 5000);
			if (pgd->lastFrame != 0) {
				++numObjectAnimated;
			} else {
				++numObjectStatic;
				bob(19 + _numFurnitureStatic + numObjectStatic)->clear();
			}
			// Takes as many slots as the cases above would: for frames 3 to -6 that is 6 - 3 + 1 =
			// 4.
			if (pgd->firstFrame < 0)
				curImage = (uint16)(curImage + ABS(pgd->lastFrame));
			else if (pgd->lastFrame != 0)
				curImage = (uint16)(curImage + ABS(pgd->lastFrame) - pgd->firstFrame + 1);
			else
				++curImage;
		}
	}

	// persons
	for (uint16 i = firstRoomObj; i <= lastRoomObj; ++i) {
		// Persons come in a second pass, so their slots follow those of the other objects. A
		// hidden one still gets slots reserved.
		ObjectData *pod = logic->objectData(i);
		if (pod->image == -3 || pod->image == -4) {
			debug(6, "Graphics::setupRoomObjects() - Setting up person %X, name=%X", i, pod->name);
			const uint16 noun = i - logic->roomData(room);
			if (pod->name > 0)
				curImage = setupPerson(noun, curImage);
			else
				curImage = allocPerson(noun, curImage);
		}
	}

	// objects pasted into the backdrop
	_numFrames = curImage + 1;
	// _numFrames is now the first free slot, used here as workspace and later by refreshObject()
	// as its starting point.
	for (uint16 i = firstRoomObj; i <= lastRoomObj; ++i) {
		ObjectData *pod = logic->objectData(i);
		if (pod->name > 0 && pod->image > 5000)
			pasteBob((uint16)(pod->image - 5000), _numFrames);
	}
}

// Places a person's bob with its standing frame, which goes into the slot named by initPerson(),
// and puts the pictures of its animation after curImage. Returns the last slot used, or curImage
// unchanged if there is no such person or no animation.
uint16 Graphics::setupPerson(uint16 noun, uint16 curImage) {
	if (noun == 0) {
		warning("Trying to setup person 0");
		return curImage;
	}

	Person p;
	if (!_vm->logic()->initPerson(noun, "", true, p))
		return curImage;

	const ActorData *pad = p.actor;
	// Persons are scaled by the area of the room they stand in, according to their y; outside such
	// an area they keep full size.
	const uint16 scale = [&]() -> uint16 {
		const uint16 a = _vm->grid()->findAreaForPos(GS_ROOM, pad->x, pad->y);
		if (a > 0 && a < MAX_AREAS_NUMBER)
			return _vm->grid()->area(_vm->logic()->currentRoom(), a)->calcScale((int16)pad->y);
		return 100;
	}();

	_vm->bankMan()->unpack(pad->bobFrameStanding, p.bobFrame, pad->bankNum);
	BobSlot *pbs = bob(pad->bobNum);
	pbs->curPos((int16)pad->x, (int16)pad->y);
	pbs->scale = scale;
	pbs->frameNum = p.bobFrame;
	// Of the two image values for persons, -3 is the mirrored one.
	pbs->xflip = (_vm->logic()->objectData(_vm->logic()->findObjectGlobalNumber(noun))->image == -3);

	debug(6, "Graphics::setupPerson(%d, %d) - bob = %d name = %s", noun, curImage, pad->bobNum, p.name);

	if (p.anim != nullptr)
		curImage = setupPersonAnim(pad, p.anim, curImage);
	else
		erasePersonAnim((uint16)pad->bobNum);
	return curImage;
}

// Reserves the slots of a hidden person's animation without unpacking it, so that refreshObject()
// can fill them when the person appears.
uint16 Graphics::allocPerson(uint16 noun, uint16 curImage) {
	Person p;
	if (_vm->logic()->initPerson(noun, "", false, p) && p.anim != nullptr) {
		_personFrames[p.actor->bobNum] = curImage + 1;
		curImage = (uint16)(curImage + countAnimFrames(p.anim));
	}
	return curImage;
}

// Builds one frame, and the order counts: bobs move first so that the camera follows the new
// position, the parallax needs the resulting scroll, and the background has to be composed before
// the bobs are drawn over it.
void Graphics::update(uint16 room) {
	sortBobs();
	if (_cameraBob >= 0)
		_vm->display()->horizontalScrollUpdate(_bobs[_cameraBob].x);
	handleParallax(room);
	_vm->display()->composeFrame();
	drawBobs();
}

void Graphics::loadPanel() {
	_vm->bankMan()->load("control.BBK", BANK_PANEL);
	_vm->bankMan()->unpack(1, 1, BANK_PANEL); // the pointer
	_vm->bankMan()->unpack(3, 3, BANK_PANEL); // the two arrows
	_vm->bankMan()->unpack(4, 4, BANK_PANEL);
	// The arrows are drawn on the panel, below the room.
	_vm->bankMan()->fetchFrame(3)->yhotspot += 200;
	// drawBobs() subtracts the hotspot, so the 200 added here cancels the 200 in the positions set
	// by setupPanelArrows(). Their large y also sorts the arrows after bobs higher up.
	_vm->bankMan()->fetchFrame(4)->yhotspot += 200;
	_vm->bankMan()->close(BANK_PANEL);
}

// The scroll is added because drawBobs() takes it off again, which leaves the arrows at fixed
// columns. The positions hold for the current scroll and must be set anew when it changes.
void Graphics::setupPanelArrows() {
	const int16 scrollx = (int16)_vm->display()->horizontalScroll();
	BobSlot *arrow;
	arrow = bob(ARROW_BOB_UP);
	arrow->curPos((int16)(303 + 8 + scrollx), 150 + 1 + 200);
	arrow->frameNum = 3;
	arrow = bob(ARROW_BOB_DOWN);
	arrow->curPos((int16)(303 + scrollx), 175 + 200);
	arrow->frameNum = 4;
}

} // End of namespace Queen
