// Background animations and cutaways: loading, frame indexing and decoding, playback by
// frame events, links between clips, and the IHNM cutaways.
#include "saga/animation.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "saga/console.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// Keeps background clips in numbered slots and plays them one frame per queued event. Loading a
// clip copies its resource and indexes where the frames start; play decodes the current frame into
// the render's background surface, moves the clip on and queues the event for the next frame,
// either its own or that of a linked clip. Scene clips and cutaway clips share one slot array, and
// _cutawayActive holds scene clips back while a cutaway runs. A slot must be loaded before its
// clip is played or configured, because looking up an empty slot ends in error().
enum RleMarkers {
	kFrameStart = 0x0F,
	kLongLiteral = 0x10,
	kNoOp = 0x1F,
	kLongFill = 0x20,
	kRowEnd = 0x2F,
	kReposition = 0x30,
	kFrameEnd = 0x3F
};

} // End of anonymous namespace

AnimClip::AnimClip()
    : resourceData(nullptr), resourceLength(0), magic(0), screenWidth(0), screenHeight(0), unknown06(0),
      unknown07(0), maxFrame(0), loopFrame(-1), start(0), currentFrame(0), frameOffsets(nullptr), completed(0),
      cycles(0), frameTime(kDefaultFrameDelay), state(kAnimPause), linkId(-1), flags(0) {}

// Both buffers come from malloc and calloc, hence free; they are null until load has run, which
// free accepts.
AnimClip::~AnimClip() {
	free(resourceData);
	free(frameOffsets);
}

void AnimClip::load(const byte *data, size_t length, bool bigEndian, bool longForm) {
	if (length < kAnimHeaderSize)
		error("Anim::load animation resource of %d bytes, its header needs %d", (int)length, (int)kAnimHeaderSize);
	resourceData = (byte *)malloc(length);
	memcpy(resourceData, data, length);
	resourceLength = length;
	Common::ByteReader r(data, (uint32)length);
	// The byte order flag matters for width and height alone: magic is read as little endian and
	// the start offset as big endian whatever the platform.
	magic = r.u16le();
	screenWidth = bigEndian ? r.u16be() : r.u16le();
	screenHeight = bigEndian ? r.u16be() : r.u16le();
	unknown06 = r.u8();
	unknown07 = r.u8();
	// Both bytes are stored less one. A frame count of 5 gives maxFrame 4 and a count of 0 gives
	// -1, a clip without frames; a loop byte of 0 gives -1, no loop.
	maxFrame = (int16)(r.u8() - 1);
	loopFrame = (int16)(r.u8() - 1);
	uint16 startOffset = r.u16be();
	// 0xFFFF counts as an offset of 0, so start becomes 12, just behind the header.
	if (startOffset == 0xFFFF)
		startOffset = 0;
	start = (uint16)(kAnimHeaderSize + startOffset);
	const int frames = maxFrame + 1;
	// At least one entry is requested, since calloc may return null for a size of zero and that
	// would look like a failed allocation.
	frameOffsets = (uint32 *)calloc(frames > 0 ? frames : 1, sizeof(uint32));
	if (!frameOffsets)
		error("%s Memory allocation error.", "Anim::load");
	// Needs resourceData, maxFrame and the allocated frameOffsets, so it has to follow all three.
	indexFrames(this, longForm);
	currentFrame = 0;
	completed = 0;
	// Without frames, maxFrame is -1 and the cast gives 65535, the endless count. That is why play
	// tests maxFrame as well as the count.
	cycles = (uint16)maxFrame;
	frameTime = kDefaultFrameDelay;
	flags = 0;
	linkId = -1;
	state = kAnimPause;
}

// Walks the streams without drawing, stepping over the operands of each marker. Frames are taken
// to lie back to back from byte 12, the next one starting right behind a kFrameEnd. The operand
// sizes here must agree with what decodeFrame reads, or later offsets would point into the middle
// of a run.
void indexFrames(AnimClip *anim, bool longForm) {
	Common::ByteReader r(anim->resourceData, (uint32)anim->resourceLength);
	r.seek(kAnimHeaderSize);
	for (int frame = 0; frame <= anim->maxFrame; frame++) {
		anim->frameOffsets[frame] = r.offset();
		for (;;) {
			if (r.atEnd())
				error("Encountered unknown RLE marker %i", -1);
			const byte marker = r.u8();
			uint32 skip = 0;
			switch (marker) {
			case kFrameStart:
				// Two bytes of x, one or two of y by form, and nine that decodeFrame skips.
				skip = longForm ? 13 : 12;
				break;
			case kLongLiteral:
				// The count is consumed by the read itself, leaving as many literal bytes to step
				// over.
				skip = r.u16be();
				break;
			case kNoOp:
			case kLongFill:
				skip = 3;
				break;
			case kRowEnd:
				skip = longForm ? 4 : 3;
				break;
			case kReposition:
				skip = 2;
				break;
			case kFrameEnd:
				break;
			default:
				// Short literals carry their length in the low six bits: 0x45 is followed by 5 + 1
				// = 6 bytes. Short fills have a single value byte, and markers from 0xC0 up have
				// no operands.
				if (marker >= 0x40 && marker <= 0x7F)
					skip = (marker & 0x3F) + 1;
				else if (marker >= 0x80 && marker <= 0xBF)
					skip = 1;
				else if (marker < 0xC0)
					error("Encountered unknown RLE marker %i", marker);
				break;
			}
			// The break inside the switch leaves just the switch, so the end of the frame is
			// tested again here to leave the marker loop.
			if (marker == kFrameEnd)
				break;
			if (r.failed() || skip > r.remaining())
				error("Encountered unknown RLE marker %i", marker);
			r.skip(skip);
		}
	}
}

// Draws over what buf already holds, so a frame may carry just its changes. Rows are screenWidth
// bytes apart, with no separate pitch. Ends at kFrameEnd and reports the area touched through
// written, if given.
void decodeFrame(const AnimClip *anim, size_t frameOffset, byte *buf, size_t bufLength, bool longForm,
                 Common::Rect *written) {
	// 64 bits, because two 16-bit sizes can multiply to more than a signed 32-bit value holds.
	const int64 width = anim->screenWidth;
	const int64 end = width * anim->screenHeight;
	if ((int64)bufLength < end)
		error("decodeFrame() Buffer size inadequate");
	if (frameOffset >= anim->resourceLength)
		error("decodeFrame() Invalid RLE marker encountered");

	Common::ByteReader r(anim->resourceData, (uint32)anim->resourceLength);
	r.seek((uint32)frameOffset);
	int64 pos = 0;
	// Stays false until a kFrameStart or kRowEnd sets a position; runs and relative moves before
	// that are rejected.
	bool positioned = false;
	int originX = 0, originY = 0;
	auto invalid = [&](int64 at) {
		error("VALIDATE_WRITE_POINTER: writePointer=%x buf=%x", (unsigned)(uintptr_t)(buf + at), (unsigned)(uintptr_t)buf);
	};
	// Positions may reach the end of the buffer; writes must stay before it.
	auto place = [&](int64 at) {
		if (at < 0 || at > end)
			invalid(at);
		pos = at;
		positioned = true;
	};
	// A run of count bytes, checked as a whole: every byte must land before the end.
	// The rows and columns the runs reach, in rows of the frame's width; a run over a row's
	// end takes whole rows.
	int64 wLeft = width, wTop = anim->screenHeight, wRight = 0, wBottom = 0;
	// Claims the next count bytes, widens the touched area and advances pos. With a width of 320,
	// 20 bytes from position 310 end at 329 in row 1, so the area takes columns 0 to 320 of rows 0
	// to 2, right and bottom exclusive. Five bytes from 330 stay in row 1 and give columns 10 to
	// 15.
	auto runAt = [&](uint32 count) -> byte * {
		if (!positioned || pos < 0 || pos + count > end)
			invalid(pos < 0 || !positioned ? pos : MAX<int64>(pos, end));
		// An empty run has no last byte to place, and a width of 0 would divide by zero.
		if (count > 0 && width > 0) {
			const int64 y0 = pos / width, y1 = (pos + count - 1) / width;
			const int64 x0 = y0 == y1 ? pos % width : 0, x1 = y0 == y1 ? (pos + count - 1) % width + 1 : width;
			wLeft = MIN(wLeft, x0);
			wRight = MAX(wRight, x1);
			wTop = MIN(wTop, y0);
			wBottom = MAX(wBottom, y1 + 1);
		}
		byte *at = buf + pos;
		pos += count;
		return at;
	};
	// Zero bytes are transparent and leave the pixel below as it was. The source is read directly
	// from the reader's memory, so callers must first check that count bytes remain.
	auto literal = [&](uint32 count) {
		const byte *src = r.current();
		byte *dst = runAt(count);
		for (uint32 i = 0; i < count; i++)
			if (src[i])
				dst[i] = src[i];
		r.skip(count);
	};
	// Unlike a literal, a fill writes zeros too.
	auto fill = [&](uint32 count, byte value) { memset(runAt(count), value, count); };

	for (;;) {
		if (r.atEnd())
			error("decodeFrame() Invalid RLE marker encountered");
		const byte marker = r.u8();
		switch (marker) {
		case kFrameStart: {
			const int x = r.u16be();
			const int y = longForm ? r.u16be() : r.u8();
			r.skip(9);
			// Kept for kRowEnd, which counts from the frame's origin and not from the current
			// position.
			originX = x;
			originY = y;
			place(y * width + x);
			break;
		}
		case kLongLiteral: {
			const uint32 count = r.u16be();
			if (r.failed() || count > r.remaining())
				error("decodeFrame() Invalid RLE marker encountered");
			literal(count);
			break;
		}
		case kNoOp:
			r.skip(3);
			break;
		case kLongFill: {
			const uint32 count = r.u16be();
			const byte value = r.u8();
			if (r.failed())
				error("decodeFrame() Invalid RLE marker encountered");
			fill(count, value);
			break;
		}
		case kRowEnd: {
			const int dx = r.s16be();
			const int dy = longForm ? r.s16be() : r.u8();
			// With origin (10, 2), dx 5, dy 3 and a width of 320 the position is (2 + 3) * 320 +
			// 10 + 5 = 1615. dx can be negative; dy can be so in the long form alone.
			place((originY + dy) * width + originX + dx);
			break;
		}
		case kReposition: {
			const int offset = r.s16be();
			if (!positioned)
				invalid(pos);
			place(pos + offset);
			break;
		}
		case kFrameEnd:
			// If no run wrote anything, wLeft is still at least wRight and the result is an empty
			// rectangle. The limits are cut to 0x7FFF because they are stored as int16.
			if (written)
				*written = wLeft < wRight ? Common::Rect((int16)MIN<int64>(wLeft, 0x7FFF), (int16)MIN<int64>(wTop, 0x7FFF),
				                                         (int16)MIN<int64>(wRight, 0x7FFF), (int16)MIN<int64>(wBottom, 0x7FFF))
				                          : Common::Rect();
			return;
		default:
			if (marker >= 0x40 && marker <= 0x7F) {
				const uint32 count = (marker & 0x3F) + 1;
				if (count > r.remaining())
					error("decodeFrame() Invalid RLE marker encountered");
				literal(count);
			} else if (marker >= 0x80 && marker <= 0xBF) {
				const uint32 count = (marker & 0x3F) + 1;
				const byte value = r.u8();
				if (r.failed())
					error("decodeFrame() Invalid RLE marker encountered");
				fill(count, value);
			} else if (marker >= 0xC0) {
				if (!positioned)
					invalid(pos);
				// Moves 1 to 64 pixels ahead without writing: 0xC0 moves by 1, 0xFF by 64.
				place(pos + (marker & 0x3F) + 1);
			} else {
				error("decodeFrame() Invalid RLE marker encountered");
			}
			break;
		}
		// Catches operands cut off by the end of the resource in cases without a check of their
		// own, such as kNoOp and kRowEnd.
		if (r.failed())
			error("decodeFrame() Invalid RLE marker encountered");
	}
}

Anim::Anim(SagaEngine *vm) : _vm(vm), _cutawayList(nullptr), _cutawayListLength(0), _cutawayActive(false), _emptyHandovers(0) {
	for (int i = 0; i < kAnimationSlots; i++)
		_animations[i] = nullptr;
}

Anim::~Anim() {
	reset();
	// reset covers the scene slots alone, so the cutaway slots are released here.
	for (int i = kMaxAnimations; i < kAnimationSlots; i++) {
		delete _animations[i];
		_animations[i] = nullptr;
	}
	freeCutawayList();
}

// Selects the wider y fields of the stream. Indexing and decoding a clip must use the same answer,
// as it changes the operand sizes.
bool Anim::longForm() const {
	return _vm->isIHNM() || _vm->getPlatform() == Common::kPlatformMacintosh;
}

void Anim::validateAnimationId(uint16 animId) const {
	if (animId >= kAnimationSlots)
		error("validateAnimationId: animId out of range");
	if (!_animations[animId])
		error("validateAnimationId: animId=%i unassigned", animId);
}

AnimClip *Anim::getAnimation(uint16 animId) {
	validateAnimationId(animId);
	return _animations[animId];
}

void Anim::load(uint16 animId, const byte *animResourceData, size_t animResourceLength) {
	if (animId >= kAnimationSlots)
		error("Anim::load could not find unused animation slot");
	// A clip already in the slot is destroyed, along with its link, flags and timing; pointers to
	// it become invalid.
	delete _animations[animId];
	_animations[animId] = new AnimClip();
	_animations[animId]->load(animResourceData, animResourceLength, _vm->isBigEndian(), longForm());
}

void Anim::freeId(uint16 animId) {
	if (animId < kAnimationSlots) {
		delete _animations[animId];
		_animations[animId] = nullptr;
	}
}

// Runs one step of a clip: it draws a frame or finds the clip used up, then queues the event for
// the following step. With playing set, the state is forced to kAnimPlaying, which also cancels a
// pending stop; without it, a paused clip stays paused.
void Anim::play(uint16 animId, int vectorTime, bool playing) {
	// Returning here queues no event, so a scene clip's chain of steps breaks off with its state
	// unchanged. returnFromCutaway starts it again.
	if (animId < kMaxAnimations && _cutawayActive)
		return;
	if (animId > kMaxAnimations && !_cutawayActive)
		return;
	AnimClip *anim = getAnimation(animId);
	if (playing)
		anim->state = kAnimPlaying;
	if (anim->state == kAnimPause)
		return;

	// A count of 65535 never runs out.
	if ((anim->completed < anim->cycles || anim->cycles == 0xFFFF) && anim->maxFrame >= 0) {
		// A clip that paused past its last frame starts over.
		if (anim->currentFrame < 0 || anim->currentFrame > anim->maxFrame)
			anim->currentFrame = 0;
		Surface *background = _vm->_render->getBackGroundSurface();
		const size_t length = (size_t)_vm->getDisplayInfo().logicalWidth * _vm->getDisplayInfo().logicalHeight;
		Common::Rect written;
		decodeFrame(anim, anim->frameOffsets[anim->currentFrame], (byte *)background->pixels, length, longForm(), &written);
		// The frame's rows are the surface's when they are as wide.
		if (anim->screenWidth == background->pitch)
			background->markChanged(written);
		else
			background->changes().markAll();
		// A drawn frame ends any series of hand-overs without one.
		_emptyHandovers = 0;
		anim->currentFrame++;
		// Held at 65535 so that an endless clip's counter does not wrap to 0.
		if (anim->completed != 65535)
			anim->completed++;
		// Past the last frame the clip goes back to loopFrame. Without a loop that is -1, which
		// the range check before drawing turns into 0 if the clip is played again. A stopping clip
		// pauses here, after finishing its pass.
		if (anim->currentFrame > anim->maxFrame) {
			anim->currentFrame = anim->loopFrame;
			if (anim->state == kAnimStopping || anim->loopFrame == -1)
				anim->state = kAnimPause;
		}
	} else {
		// The count is used up or the clip has no frames. Without a link the chain ends here, and
		// a clip flagged kAnimEndsScene queues the scene's end one frame time later.
		anim->state = kAnimPause;
		if (anim->linkId == -1) {
			if (anim->flags & kAnimEndsScene) {
				Event event(kEventOneShot, kEventScene, kEventEnd);
				event.time = anim->frameTime + vectorTime;
				_vm->_events->queue(event);
			}
			return;
		}
		// Rewound so that a link leading back to this clip can play it from the start.
		anim->currentFrame = 0;
		anim->completed = 0;
	}

	Event event(kEventOneShot, kEventAnim, kEventFrame, animId);
	// A paused clip with a link passes the step on. The linked clip must be set playing first, or
	// its own step would return at the pause test. With 12 slots, the thirteenth hand-over since
	// the last drawn frame is the first to wait.
	if (anim->state == kAnimPause && anim->linkId != -1) {
		AnimClip *linked = getAnimation((uint16)anim->linkId);
		linked->state = kAnimPlaying;
		debug(5, "Animation ended going to %d", anim->linkId);
		event.param = anim->linkId;
		event.time = 0;
		// Clips that hand over without a frame between them wait a frame's time once
		// they have all had their turn.
		if (++_emptyHandovers > kAnimationSlots)
			event.time = linked->frameTime;
	} else {
		event.time = anim->frameTime + vectorTime;
	}
	_vm->_events->queue(event);
}

void Anim::pause(uint16 animId) {
	getAnimation(animId)->state = kAnimPause;
}

// The clip goes on drawing until play passes its last frame, then pauses.
void Anim::stopAtLoopEnd(uint16 animId) {
	getAnimation(animId)->state = kAnimStopping;
}

void Anim::continueFor(uint16 animId, int cycles) {
	AnimClip *anim = getAnimation(animId);
	// Raises the limit without resetting completed: a clip that has played 4 of 4 and is continued
	// for 3 gets a limit of 7, so up to three more frames.
	anim->cycles = (uint16)(anim->cycles + cycles);
	play(animId, 0, true);
}

// Leaves the cutaway slots alone; clearCutaway empties those.
void Anim::reset() {
	for (int i = 0; i < kMaxAnimations; i++) {
		delete _animations[i];
		_animations[i] = nullptr;
	}
}

void Anim::addFlags(uint16 animId, uint16 flags) {
	getAnimation(animId)->flags |= flags;
}

void Anim::removeFlags(uint16 animId, uint16 flags) {
	getAnimation(animId)->flags &= ~flags;
}

void Anim::setFrameDelay(uint16 animId, int time) {
	getAnimation(animId)->frameTime = time;
}

int Anim::getFrameTime(uint16 animId) {
	return getAnimation(animId)->frameTime;
}

void Anim::setCycles(uint16 animId, int cycles) {
	// The cast turns -1 into 65535, which play treats as endless.
	getAnimation(animId)->cycles = (uint16)cycles;
}

// Passing 65535 stores -1 and so removes the link. Otherwise both clips must be loaded, and the
// second takes over the first one's frame time once; later changes to the first do not follow.
void Anim::setLink(uint16 animId1, uint16 animId2) {
	AnimClip *anim1 = getAnimation(animId1);
	anim1->linkId = (int16)animId2;
	if (animId2 == (uint16)-1)
		return;
	getAnimation(animId2)->frameTime = anim1->frameTime;
}

int16 Anim::currentFrame(uint16 animId) {
	return getAnimation(animId)->currentFrame;
}

// Reports on scene slots; clips in the cutaway slots are not listed.
void Anim::printInfo() {
	int count = 0;
	while (count < kMaxAnimations && _animations[count])
		count++;
	char line[80];
	snprintf(line, sizeof(line), "There are %d animations loaded:\n", count);
	_vm->_console->consolePrintf("%s", line);
	for (int i = 0; i < kMaxAnimations; i++) {
		if (!_animations[i])
			continue;
		snprintf(line, sizeof(line), "%02d: Frames: %u Flags: %u\n", i, (unsigned)(uint16)_animations[i]->maxFrame,
		         (unsigned)_animations[i]->flags);
		_vm->_console->consolePrintf("%s", line);
	}
}

void Anim::loadCutawayList(const byte *resourcePointer, size_t resourceLength) {
	freeCutawayList();
	// Entries are four 16-bit little-endian values, 8 bytes in all. Leftover bytes are ignored: 20
	// bytes give 2 entries.
	_cutawayListLength = (int)(resourceLength / 8);
	_cutawayList = new Cutaway[_cutawayListLength > 0 ? _cutawayListLength : 1];
	Common::ByteReader r(resourcePointer, (uint32)resourceLength);
	for (int i = 0; i < _cutawayListLength; i++) {
		_cutawayList[i].backgroundResourceId = r.u16le();
		_cutawayList[i].animResourceId = r.u16le();
		_cutawayList[i].cycles = r.s16le();
		_cutawayList[i].frameRate = r.s16le();
	}
}

void Anim::freeCutawayList() {
	delete[] _cutawayList;
	_cutawayList = nullptr;
	// With a length of 0, playCutaway refuses any number until a new table is loaded.
	_cutawayListLength = 0;
}

void Anim::playCutaway(int cut, bool fade) {
	debug(0, "playCutaway(%d, %d)", cut, fade);
	if (cut < 0 || cut >= _cutawayListLength) {
		warning("Anim::playCutaway() cutaway %d not in the table of %d", cut, _cutawayListLength);
		return;
	}
	const Cutaway &entry = _cutawayList[cut];
	// Checked before the interface is touched, so a refused cutaway leaves the mode as it was. The
	// rate is a divisor further down.
	if (entry.frameRate <= 0) {
		warning("Anim::playCutaway() cutaway %d has a frame rate of %d", cut, entry.frameRate);
		return;
	}

	// Skipped when one cutaway follows another, since remembering the mode again would record the
	// cutaway mode as the one to restore.
	if (!_cutawayActive) {
		_vm->_screen->showCursor(false);
		_vm->_interface->setStatusText("");
		_vm->_interface->setSaveReminderState(0);
		_vm->_interface->redraw();
		_vm->_interface->rememberMode();
		_vm->_interface->setMode(kModeCutaway);
		_cutawayActive = true;
	}

	ResourceContext *context = _vm->_resource->findContext(kFileResource, 0);
	byte *resource;
	size_t length;
	_vm->_resource->loadResource(context, entry.backgroundResourceId, resource, length);
	byte *picture;
	size_t pictureLength;
	int w, h;
	// A background that is too short or does not decode is not fatal: the old picture stays and
	// the clip still plays over it.
	if (length > kAnimHeaderSize && length > 776 &&
	    _vm->decodeBGImage(resource, length, picture, pictureLength, w, h) == 0) {
		Surface *background = _vm->_render->getBackGroundSurface();
		background->blit(Common::Rect(0, 0, (int16)w, (int16)h), picture);
		free(picture);
		_vm->_screen->setPalette(_vm->imagePalette(resource, length));
	} else {
		warning("Anim::playCutaway() cutaway %d: background %d does not decode", cut, entry.backgroundResourceId);
	}
	// Released after the palette has been taken from it; the variable is then reused for the
	// clip's resource.
	free(resource);

	// Successive cutaways alternate between the slots. With both empty the later one wins, giving
	// id 11; if that clip still plays at the next cutaway it is paused and id 10 is used, and the
	// one after deletes the paused clip and reuses 11. Pausing keeps the old clip in its slot, so
	// a further step for it finds a clip and not an empty slot.
	int freeSlot = -1;
	for (int slot = 0; slot < kMaxCutawaySlots; slot++) {
		AnimClip *&clip = _animations[kMaxAnimations + slot];
		if (!clip) {
			freeSlot = slot;
		} else if (clip->state == kAnimPause) {
			delete clip;
			clip = nullptr;
			freeSlot = slot;
		} else if (clip->state == kAnimPlaying) {
			clip->state = kAnimPause;
		}
	}
	if (freeSlot == -1) {
		warning("Could not allocate cutaway animation slot");
		return;
	}

	_vm->_resource->loadResource(context, entry.animResourceId, resource, length);
	const uint16 animId = (uint16)(kMaxAnimations + freeSlot);
	load(animId, resource, length);
	free(resource);
	// These follow load, which creates a clip with default cycles and frame time.
	setCycles(animId, entry.cycles);
	// Whole milliseconds: 15 frames per second give 1000 / 15 = 66.
	setFrameDelay(animId, 1000 / entry.frameRate);
	play(animId, 0, true);
}

void Anim::endCutaway() {
	debug(0, "endCutaway()");
}

void Anim::returnFromCutaway() {
	debug(0, "returnFromCutaway()");
	if (!_cutawayActive)
		return;
	// Must come first, because play ignores scene slots while _cutawayActive is set.
	clearCutaway();
	for (int i = 0; i < kMaxAnimations; i++)
		if (_animations[i] && _animations[i]->state == kAnimPlaying)
			continueFor((uint16)i, 0);
}

// Drops the cutaway clips and brings back the interface mode and cursor, but does not restart
// scene clips. The early return keeps restoreMode paired with the rememberMode in playCutaway.
void Anim::clearCutaway() {
	debug(1, "clearCutaway()\n");
	if (!_cutawayActive)
		return;
	_cutawayActive = false;
	for (int i = kMaxAnimations; i < kAnimationSlots; i++) {
		delete _animations[i];
		_animations[i] = nullptr;
	}
	_vm->_interface->restoreMode();
	_vm->_screen->showCursor(true);
}

} // End of namespace Saga
