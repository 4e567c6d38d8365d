// SCUMM AKOS costumes: animations decoded into the limbs, the command stream stepped (loops,
// jumps, variables, skips, the jump table, damaged streams), the deferred queue, and limbs
// drawn by codecs 1, 5 and 16 with mirroring, clipping, hit tests and HE conditions.
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/resource.h"
#include "support/scumm/akos.h"
#include "support/scumm/bomp.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace akos_test {

using namespace ScummTestData;

// The 5 x 4 picture each codec draws; 0 is transparent in codec 1, 255 in codecs 5 and 16.
// BOMP rows reverse run by run, so its rows are made of repeats only.
const int kW = 5, kH = 4;
// Row 1, column 2 (index 7) is the transparent pixel for codecs 1 and 16, and row 2, column 2
// (index 12) is colour 13. The hit tests and the shadow tests read exactly these two places, so a
// change to the values here has to be carried over there.
std::vector<uint8_t> picture(int codec) {
	if (codec == 5)
		return {1, 1, 2, 2, 2, 3, 3, 3, 255, 255, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6};
	std::vector<uint8_t> p = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5};
	p[7] = codec == 1 ? 0 : 255;
	return p;
}

// start builds and enters a game, and sets e and a to the new engine and its actor 1. Tests that
// loop over cases call start again for each one, so a pointer to the loader, the renderer or the
// actor has to be fetched anew after it.
class ScummAkos : public ScummFixture {
protected:
	// A version 7 game whose room 1 holds costume 1, entered.
	Scumm::ScummEngine *start(const AkosCostume &costume, int version = 7, const char *gameid = "dig") {
		Game game(version);
		game.addRoom(1, 1, minimalRoom(version, 320, 200));
		game.addResource(kCostumeResource, 1, 1, costume.build());
		if (version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		a = &e->_actors[1];
		a->_costume = 1;
		a->_room = 1;
		// After the reset an untouched limb has position 0xFFFF and is inactive. The decoding
		// tests rely on that value to tell a limb that was left alone from one that was set to
		// position 0.
		a->_cost.reset();
		return e;
	}

	// A costume with one animation (animation 0 for direction 0, frame 0): limb 0 of the
	// type over the whole command stream.
	static AkosCostume streamCostume(const std::string &aksq, int type) {
		AkosCostume c;
		c.palette.assign(16, 0);
		c.aksq = aksq;
		// The last number is a length that is added to the start, so the size less one makes the
		// limb end on the stream's last byte. The stream must not be empty: 0 - 1 would become
		// 65535 here.
		c.animations.push_back(akosAnimation({{0, type, 0, (uint16_t)(aksq.size() - 1)}}));
		// The stream tests name pictures 1, 2 or 300 although the costume has this single 1 x 1
		// picture at index 0. That works because a step moves positions and draws nothing.
		c.pictures.push_back({1, 1, 0, 0, 0, 0, encodeAkosCodec1({1}, 1, 1, 4)});
		return c;
	}

	// Limb 0 set to run the stream from pos with the type.
	void setLimb(int type, uint16 pos, uint16 start, uint16 end) {
		// Writes the limb's state directly, bypassing the costume's animation table, so a case can
		// begin in the middle of a stream. The end is the position of the last code that belongs
		// to the limb, not the one after it.
		a->_cost.active[0] = (byte)type;
		a->_cost.curpos[0] = pos;
		a->_cost.start[0] = start;
		a->_cost.end[0] = end;
	}

	// Runs one step of limb 0 and returns whether it changed. The costume is loaded first because
	// the stream and the jump table are passed as pointers into the loader's blocks. AKFO holds
	// 16-bit entries, so half its byte size is the entry count that jump values are checked
	// against.
	bool step() {
		Scumm::AkosCostumeLoader *loader = static_cast<Scumm::AkosCostumeLoader *>(e->_costumeLoader);
		loader->loadCostume(1);
		return e->akos_increaseAnim(a, 0, loader->_blocks.aksq.ptr, loader->_blocks.akfo.ptr,
		                            (int)loader->_blocks.akfo.size / 2);
	}

	Scumm::ScummEngine *e = nullptr;
	Scumm::Actor *a = nullptr;
};

// An animation is found at frame * 4 + direction, and facing 270 is direction 0. Frame 0 therefore
// reads entry 0 and frame 1 reads entry 4, which is why three empty animations stand between the
// two used here.
TEST_F(ScummAkos, AnAnimationSetsTheLimbsItsMaskNames) {
	AkosCostume c;
	c.palette.assign(16, 0);
	c.aksq = std::string(40, '\x01');
	// Animation 0 (facing left, frame 0) and animation 4 (frame 1, facing left).
	c.animations = {akosAnimation({{0, 2, 4, 6}, {2, 3, 10, 2}, {3, 4}, {5, 1}}), "", "", "",
	                akosAnimation({{1, 6, 20, 3}, {3, 5}})};
	c.pictures.push_back({1, 1, 0, 0, 0, 0, encodeAkosCodec1({1}, 1, 1, 4)});
	start(c);
	a->_facing = 270;

	// The mask has one bit per limb, starting from the top: 0x8000 is limb 0. 0xFFFF lets the
	// animation set every limb it defines.
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
	const Scumm::CostumeData &k = a->_cost;
	EXPECT_EQ(k.active[0], 2);
	EXPECT_EQ(k.start[0], 4);
	EXPECT_EQ(k.curpos[0], 4);
	// End is start plus length: 4 + 6 = 10 for limb 0, and 10 + 2 = 12 for limb 2.
	EXPECT_EQ(k.end[0], 10);
	EXPECT_EQ(k.active[2], 3);
	EXPECT_EQ(k.end[2], 12);
	EXPECT_EQ(k.frame[2], 0);
	// Type 4 carries no range; it marks limb 3 as stopped. Type 1 clears limb 5 and puts its
	// position to 0, unlike limb 1, which the animation doesn't mention and which keeps 0xFFFF.
	EXPECT_EQ(k.stopped, 1 << 3);
	EXPECT_EQ(k.active[5], 0);
	EXPECT_EQ(k.curpos[5], 0);
	EXPECT_EQ(k.curpos[1], 0xFFFF);

	// Frame 1 on limb 3 only: limb 1's range is read past, not taken.
	e->_costumeLoader->costumeDecodeData(a, 1, 0x8000 >> 3);
	// Type 5 in frame 1 lifts the stop that type 4 had set. Limb 1 comes first in the same
	// definition, so its four range bytes have to be consumed even though the mask leaves it out;
	// otherwise limb 3's type would be read from the wrong place.
	EXPECT_EQ(k.stopped, 0);
	EXPECT_EQ(k.active[1], 0);

	e->_costumeLoader->costumeDecodeData(a, 1, 0xFFFF);
	EXPECT_EQ(k.active[1], 6);
	EXPECT_EQ(k.start[1], 20);
	EXPECT_EQ(k.end[1], 23);
	EXPECT_EQ(k.frame[1], 1);

	// Past the animation count, and an animation offset past AKCH: nothing changes.
	e->_costumeLoader->costumeDecodeData(a, 9, 0xFFFF);
	// Frame 9 would be animation 9 * 4 + 0 = 36, and the costume has five. The limb still holds
	// the range it got from frame 1.
	EXPECT_EQ(k.start[1], 20);
}

TEST_F(ScummAkos, ADamagedAnimationTableChangesNothing) {
	AkosCostume c = streamCostume(std::string(8, '\x01'), 2);
	// An offset far past the AKCH block, and a definition cut inside its range.
	c.animations = {std::string(), std::string(), std::string(), std::string()};
	start(c);
	Scumm::AkosCostumeLoader *loader = static_cast<Scumm::AkosCostumeLoader *>(e->_costumeLoader);
	loader->loadCostume(1);
	// The damage is done in the loaded block itself, after loadCostume has found it. The bytes F0
	// 7F are a little-endian offset of 32752 for animation 0, while the block is only a few bytes
	// long.
	byte *akch = const_cast<byte *>(loader->_blocks.akch.ptr);
	akch[0] = 0xF0;
	akch[1] = 0x7F;
	// Facing 270 selects direction 0, so the lookup goes through the very entry that was
	// overwritten.
	a->_facing = 270;
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
	EXPECT_EQ(a->_cost.active[0], 0);
	EXPECT_EQ(a->_cost.curpos[0], 0xFFFF);
}

// Follows single steps of limb 0 through short streams. A command takes two bytes plus its
// arguments, so in "set a variable" the picture is at 0, the command at 1 to 5 and the next
// picture at 6. A step of a type 6 limb leaves 0, stores 77 in variable 3 on the way and rests at
// 6.
TEST_F(ScummAkos, StepsFollowTheLimbTypeAndTheCommands) {
	struct Case {
		const char *name;
		std::string aksq;
		int type;
		uint16 pos, start, end;
		uint16 expectPos;
		// In the cases below this is true exactly where the position after the step differs from
		// the one before. A jump back to the starting picture or a refused jump therefore counts
		// as no change, even though commands were read.
		bool expectChanged;
		int var, expectVar; // animation variable checked after the step (-1 none)
	};
	// Picture 300 needs two bytes, so the codes start at 0, 1 and 2 and the stream is four bytes
	// long. A limb over all three pictures ends at 2, where the last code starts.
	const std::string pics = akosPictureCode(1) + akosPictureCode(2) + akosPictureCode(300);
	// The comparing jumps take target, variable and value in that order. With variable 0 still 0,
	// C070 tests for equal and goes to its target 9, while C071 tests for unequal, fails and runs
	// on to the picture at 8. The skip commands C090 and C091 work the other way round: when the
	// test holds, the commands up to C09F are run.
	const Case cases[] = {
	    {"a looping limb moves to its next picture", pics, 2, 0, 0, 2, 1, true, -1, 0},
	    {"a two-byte picture counts as one", pics, 2, 1, 0, 2, 2, true, -1, 0},
	    {"a looping limb at its end goes back to its start", pics, 2, 2, 0, 2, 0, true, -1, 0},
	    {"a play-once limb stays at its end", pics, 3, 2, 0, 2, 2, false, -1, 0},
	    {"set a variable, then the picture", akosPictureCode(1) + akosCommand(0xC010, le16(77) + u8(3)) + u8(9), 6,
	     0, 0, 6, 6, true, 3, 77},
	    {"add to a variable", akosPictureCode(1) + akosCommand(0xC040, le16(5) + u8(4)) + u8(9), 6, 0, 0, 6, 6,
	     true, 4, 5},
	    {"a jump ends the step at its target", akosPictureCode(1) + akosCommand(0xC030, le16(0)), 6, 0, 0, 3, 0,
	     false, -1, 0},
	    {"a comparison that holds jumps",
	     akosPictureCode(1) + akosCommand(0xC070, le16(9) + u8(0) + le16(0)) + u8(5) + u8(6), 6, 0, 0, 9, 9, true,
	     -1, 0},
	    {"a comparison that fails runs on",
	     akosPictureCode(1) + akosCommand(0xC071, le16(9) + u8(0) + le16(0)) + u8(5) + u8(6), 6, 0, 0, 9, 8, true,
	     -1, 0},
	    {"a skip whose comparison holds runs its commands",
	     akosPictureCode(1) + akosCommand(0xC090, le16(0) + u8(2)) + akosCommand(0xC010, le16(9) + u8(2)) +
	         akosCommand(0xC09F) + u8(5),
	     6, 0, 0, 14, 13, true, 2, 9},
	    {"a skip whose comparison fails leaves them",
	     akosPictureCode(1) + akosCommand(0xC091, le16(0) + u8(2)) + akosCommand(0xC010, le16(9) + u8(2)) +
	         akosCommand(0xC09F) + u8(5),
	     6, 0, 0, 14, 13, true, 2, 0},
	    {"a variable past the 27 is ignored", akosPictureCode(1) + akosCommand(0xC010, le16(5) + u8(200)) + u8(9), 6,
	     0, 0, 6, 6, true, 26, 0},
	    {"a jump past the stream leaves the limb", akosPictureCode(1) + akosCommand(0xC030, le16(900)), 6, 0, 0, 3,
	     0, false, -1, 0},
	    {"a jump onto a command leaves the limb",
	     akosPictureCode(1) + akosCommand(0xC030, le16(5)) + akosCommand(0xC060), 6, 0, 0, 6, 0, false, -1, 0},
	    {"a loop of commands stops after one pass", akosCommand(0xC060) + akosCommand(0xC060), 2, 0, 0, 2, 0, false,
	     -1, 0},
	    {"a stream that ends inside a command leaves the limb", akosPictureCode(1) + u8(0xC0) + u8(0x10) + u8(1), 6,
	     0, 0, 4, 0, false, -1, 0},
	    {"a step off the stream's end leaves the limb", akosPictureCode(1) + akosPictureCode(2), 6, 1, 0, 1, 1,
	     false, -1, 0},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		// A new directory and a new engine for every case: animation variables start at 0 again,
		// so a value set by one case can't satisfy the check of the next.
		_game.reset(new TestSupport::TempDir());
		start(streamCostume(t.aksq, t.type));
		setLimb(t.type, t.pos, t.start, t.end);
		EXPECT_EQ(step(), t.expectChanged);
		EXPECT_EQ(a->_cost.curpos[0], t.expectPos);
		// Cases without a variable carry -1, which must not be used as an index.
		if (t.var >= 0) {
			EXPECT_EQ(a->_animVariable[t.var], t.expectVar);
		}
	}
}

// animateLimb is called directly, so only the named limb may move. The stream has four one-byte
// pictures at 0 to 3; five steps of a looping limb go 1, 2, 3, 0, 1 and end at 1.
TEST_F(ScummAkos, AnimatingOneLimbStepsOnlyThatLimbAtTheActorsSpeed) {
	struct Case {
		const char *name;
		int limb, count, speed, calls;
		bool secondActive;
		uint16 expectPos0, expectPos1;
	};
	// Limb 0 and limb 1 both loop over four pictures from position 0.
	const Case cases[] = {
	    {"two steps of limb 0", 0, 2, 0, 1, true, 2, 0},
	    {"count wraps a looping limb to its start", 0, 5, 0, 1, true, 1, 0},
	    {"limb 1 alone", 1, 1, 0, 1, true, 0, 1},
	    {"no count, no step", 0, 0, 0, 1, true, 0, 0},
	    {"a slow actor steps on every second call", 0, 1, 2, 1, true, 0, 0},
	    {"and steps on the second", 0, 1, 2, 2, true, 1, 0},
	    {"an inactive limb stays", 1, 3, 0, 1, false, 0, 0},
	    {"a limb past the sixteen is ignored", 16, 1, 0, 1, true, 0, 0},
	    {"a negative limb is ignored", -1, 1, 0, 1, true, 0, 0},
	};
	const std::string pics = akosPictureCode(1) + akosPictureCode(2) + akosPictureCode(3) + akosPictureCode(4);
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		_game.reset(new TestSupport::TempDir());
		start(streamCostume(pics, 2));
		setLimb(2, 0, 0, 3);
		// setLimb handles limb 0 alone, so limb 1 gets the same loop by hand. It is the witness
		// that a call for limb 0 doesn't step its neighbour.
		a->_cost.active[1] = t.secondActive ? 2 : 0;
		a->_cost.curpos[1] = 0;
		a->_cost.start[1] = 0;
		a->_cost.end[1] = 3;
		// The speed is how many calls pass per step, counted in _animProgress. With speed 2 and
		// progress 0 the first call only counts and the second steps; with speed 0 the first call
		// already does.
		a->_animSpeed = (byte)t.speed;
		a->_animProgress = 0;
		a->_needRedraw = false;
		for (int i = 0; i < t.calls; i++)
			a->animateLimb(t.limb, t.count);
		EXPECT_EQ(a->_cost.curpos[0], t.expectPos0);
		EXPECT_EQ(a->_cost.curpos[1], t.expectPos1);
		// A redraw is asked for only when a limb has moved. The flag was cleared above, so a call
		// that steps nothing has to leave it clear.
		EXPECT_EQ(a->_needRedraw, t.expectPos0 != 0 || t.expectPos1 != 0);
	}
}

TEST_F(ScummAkos, AnimatingALimbWithoutACostumeChangesNothing) {
	start(streamCostume(akosPictureCode(1) + akosPictureCode(2), 2));
	setLimb(2, 0, 0, 1);
	// The limb keeps a range it could step through, from 0 to 1, so a position of 0 afterwards
	// shows that costume 0 alone stopped the call.
	a->_costume = 0;
	a->animateLimb(0, 1);
	EXPECT_EQ(a->_cost.curpos[0], 0);
}

// Commands such as a plane change aren't applied during the step; they are queued and carried out
// by akos_processQueue. Here the queue holds plane 3, plane 7 and an offset. Running from the last
// to the first sets 7 and then 3, so 3 remains; running in stream order would leave 7.
TEST_F(ScummAkos, TheQueueRunsLastFirst) {
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC083, u8(3)) + akosCommand(0xC083, u8(7)) +
	                         akosCommand(0xC087, le16(11) + le16((uint16_t)-4)) + u8(2);
	start(streamCostume(aksq, 6));
	setLimb(6, 0, 0, (uint16)(aksq.size() - 1));
	EXPECT_TRUE(step());
	ASSERT_EQ(e->_akosQueuePos, 3);
	e->akos_processQueue();
	EXPECT_EQ(e->_akosQueuePos, 0);
	EXPECT_EQ(a->_forceClip, 3);
	EXPECT_EQ(a->_heOffsX, 11);
	// The offset is written as an unsigned 16-bit 65532 and has to be read back as -4.
	EXPECT_EQ(a->_heOffsY, -4);
}

TEST_F(ScummAkos, AFullQueueIsFatal) {
	std::string aksq = akosPictureCode(1);
	// The 32 commands lie between two picture codes, so a single step meets all of them and the
	// queue is not emptied in between.
	for (int i = 0; i < 32; i++)
		aksq += akosCommand(0xC083, u8(1));
	aksq += u8(2);
	start(streamCostume(aksq, 6));
	setLimb(6, 0, 0, (uint16)(aksq.size() - 1));
	EXPECT_DEATH(step(), "akos_queCommand overflow");
}

// The jump value counts from one: variable 5 holding 2 takes AKFO entry 1, which is 6, the last
// picture in the stream. Holding 4 it gives index 3, one past the three entries, and that index is
// the number in the fatal message.
TEST_F(ScummAkos, TheJumpTableTakesTheVariablesEntry) {
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC088, u8(5)) + u8(2) + u8(3) + u8(4);
	AkosCostume c = streamCostume(aksq, 6);
	c.akfo = {5, 6, 4};
	start(c);
	setLimb(6, 0, 0, 6);
	a->_animVariable[5] = 2;
	EXPECT_TRUE(step());
	EXPECT_EQ(a->_cost.curpos[0], 6);

	// The first step left the limb at 6. It has to be put back before the command so that the
	// second step meets the jump again.
	setLimb(6, 0, 0, 6);
	a->_animVariable[5] = 4;
	EXPECT_DEATH(step(), "akos_increaseAnim: invalid jump value 3");
}

// With no entries any jump value would be out of range as well, so the message about the table
// shows that the table is checked before the value.
TEST_F(ScummAkos, WithoutAJumpTableTheJumpIsFatal) {
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC088, u8(5)) + u8(2);
	start(streamCostume(aksq, 6));
	setLimb(6, 0, 0, 4);
	EXPECT_DEATH(step(), "akos_increaseAnim: no AKFO table");
}

TEST_F(ScummAkos, UnknownCommandsAreFatal) {
	struct Case {
		std::string aksq;
		int type;
		uint16 pos;
		const char *message;
	};
	// The first two cases use the same stream, with C0EE at position 1, right after the one-byte
	// picture. A type 2 limb steps onto it from 0, while a type 6 limb already stands on it when
	// the step begins; the two ways of meeting an unknown code end in different messages.
	const Case cases[] = {
	    {akosPictureCode(1) + akosCommand(0xC0EE) + u8(2), 2, 0, "Undefined uSweat token C0EE"},
	    {akosPictureCode(1) + akosCommand(0xC0EE) + u8(2), 6, 1, "akos_increaseAnim: invalid code c0ee"},
	    {akosCommand(0xC0A4, le16(0)) + u8(2), 6, 0, "akos_increaseAnim: invalid code c0a4"},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.message);
		_game.reset(new TestSupport::TempDir());
		start(streamCostume(t.aksq, t.type));
		setLimb(t.type, t.pos, 0, (uint16)(t.aksq.size() - 1));
		// The death test runs the step in a child process, so the loop can go on with the next
		// case in this one.
		EXPECT_DEATH(step(), t.message);
	}
}

// ---- drawing ----

class ScummAkosDraw : public ScummAkos {
protected:
	static const int kSurfaceW = 40, kSurfaceH = 24;

	// A costume of the codec whose limb 0 shows the test picture at relX 3, relY -2.
	static AkosCostume pictureCostume(int codec, int flags = 0) {
		// Codec 1 gets a palette of 100 to 115, so its drawn colours are never the picture's own
		// numbers and a missed palette lookup shows. The codec 5 and 16 costumes have no colours
		// here, and their pixels are expected on the surface with their own values.
		AkosCostume c;
		c.codec = codec;
		c.flags = flags;
		std::string data;
		if (codec == 1) {
			for (int i = 0; i < 16; i++)
				c.palette.push_back((uint8_t)(100 + i));
			data = encodeAkosCodec1(picture(1), kW, kH, 4);
		} else if (codec == 5) {
			data = encodeBomp(picture(5), kW, kH);
		} else {
			// Any codec number other than 1 and 5 gets codec 16 data. The unknown-codec test uses
			// this to build a costume that is well formed apart from its number.
			data = encodeAkosCodec16(picture(16), kW, kH, 8);
		}
		c.aksq = akosPictureCode(0);
		c.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
		c.pictures.push_back({kW, kH, 3, -2, 0, 0, data});
		return c;
	}

	// The renderer set up to draw into the test's surface at (x, y).
	Scumm::AkosRenderer *renderer(int x, int y, bool mirror) {
		// Returns the engine's own renderer with the state that a frame's drawing would otherwise
		// have left in it overwritten. The costume has to be set before the palette, since
		// setPalette starts from the colours of the costume in use.
		Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
		r->setCostume(1, 0);
		byte actorPalette[256];
		// 255 means that the actor has no colour of its own at this index and the costume's colour
		// is used.
		memset(actorPalette, 255, sizeof(actorPalette));
		r->setPalette(actorPalette);
		// Value 50 occurs in none of the test pictures or their palettes, so a pixel that still
		// has it was not drawn.
		_surface.assign(kSurfaceW * kSurfaceH, 50);
		r->_out.pixels = _surface.data();
		r->_out.w = kSurfaceW;
		r->_out.h = kSurfaceH;
		r->_out.pitch = kSurfaceW;
		r->_out.bytesPerPixel = 1;
		r->_actorX = x;
		r->_actorY = y;
		// Drawing a limb can change these moves and later limbs build on them, so a test that
		// draws again with the same renderer has to zero them itself.
		r->_xmove = r->_ymove = 0;
		r->_scaleX = r->_scaleY = 255;
		r->_zbuf = 0;
		r->_mirror = mirror;
		r->_shadowMode = 0;
		r->_shadowTable = nullptr;
		r->_actorHitMode = false;
		// An empty range: the top lies below any row and the bottom at 0, so the first limb drawn
		// sets both.
		r->_drawTop = 0x7FFFFFFF;
		r->_drawBottom = 0;
		return r;
	}

	// The frame expected: picture column c at x0 + c * dir, row r at y0 + r.
	std::vector<byte> expected(int codec, int x0, int y0, int dir) {
		// Works out the frame without the renderer: start from the backdrop, then place the opaque
		// pixels that fall inside the surface. With dir -1 column 0 is the rightmost, so x0 is
		// always where column 0 lands and not the left edge.
		std::vector<byte> frame(kSurfaceW * kSurfaceH, 50);
		const std::vector<uint8_t> p = picture(codec);
		for (int row = 0; row < kH; row++)
			for (int col = 0; col < kW; col++) {
				const int x = x0 + col * dir, y = y0 + row;
				const byte v = p[row * kW + col];
				if (x < 0 || x >= kSurfaceW || y < 0 || y >= kSurfaceH || v == (codec == 1 ? 0 : 255))
					continue;
				frame[y * kSurfaceW + x] = codec == 1 ? (byte)(100 + v) : v;
			}
		return frame;
	}

	std::vector<byte> _surface;
};

TEST_F(ScummAkosDraw, EachCodecDrawsThePictureMirroredOrNot) {
	struct Case {
		int codec;
		bool mirror;
		int actorX;
	};
	// Actor positions differ by facing so that both cover the same pixels. Mirrored at 10 the
	// columns run from 13 up to 17; not mirrored at 20 they run from 17 down to 13. At the left
	// edge, -5 and 5 both start or end at -2, leaving three columns on the surface; at the right
	// edge two remain.
	const Case cases[] = {
	    {1, true, 10}, {1, false, 20}, {5, true, 10}, {5, false, 20}, {16, true, 10}, {16, false, 20},
	    // Half off the left edge.
	    {1, true, -5}, {1, false, 5}, {16, true, -5}, {16, false, 5}, {5, true, -5}, {5, false, 5},
	    // Half off the right edge.
	    {1, true, 35}, {1, false, 45}, {16, true, 35}, {16, false, 45}, {5, true, 35}, {5, false, 45},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << "codec " << t.codec << (t.mirror ? " mirrored" : "") << " at " << t.actorX);
		_game.reset(new TestSupport::TempDir());
		start(pictureCostume(t.codec));
		Scumm::AkosRenderer *r = renderer(t.actorX, 12, t.mirror);
		r->drawLimbCode(0, 0, 0);
		// relX 3: mirrored pictures start right of the actor, others left of it.
		const int x0 = t.mirror ? t.actorX + 3 : t.actorX - 3;
		EXPECT_EQ(_surface, expected(t.codec, x0, 12 - 2, t.mirror ? 1 : -1));
	}
}

// The renderer and the loader keep the blocks they found while the costume stays loaded; a
// costume loaded again in its place is drawn as it is now, wherever its new block lies.
TEST_F(ScummAkosDraw, ACostumeLoadedAgainIsDrawnAsItIsNow) {
	struct Case {
		int codec, flags;
		int newCodec, newFlags;
	};
	const Case cases[] = {
	    {1, 0, 16, 0}, {16, 0, 1, 0}, {5, 0, 16, 0},
	    // The same size again: only the header's flags differ.
	    {1, 0, 1, 2}, {16, 2, 16, 0},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << "codec " << t.codec << " then " << t.newCodec << ", flags " << t.flags << " then "
		                                << t.newFlags);
		_game.reset(new TestSupport::TempDir());
		start(pictureCostume(t.codec, t.flags));
		Scumm::AkosCostumeLoader *loader = static_cast<Scumm::AkosCostumeLoader *>(e->_costumeLoader);
		// This makes the loader and, further down, the renderer find the old blocks before the
		// costume is exchanged. Without a first use there would be nothing stale to keep.
		loader->loadCostume(1);
		EXPECT_EQ(loader->hasManyDirections(), (t.flags & 2) != 0);
		renderer(10, 12, true)->drawLimbCode(0, 0, 0);
		EXPECT_EQ(_surface, expected(t.codec, 13, 10, 1));

		const std::string data = pictureCostume(t.newCodec, t.newFlags).build();
		// The new costume takes the same number, and its memory may even lie at the old address.
		// Neither of the two is enough to tell that pointers and header values kept from the old
		// block are out of date.
		e->res.nukeResource(Scumm::rtCostume, 1);
		byte *p = e->res.createResource(Scumm::rtCostume, 1, (uint32)data.size());
		memcpy(p, data.data(), data.size());
		loader->loadCostume(1);
		EXPECT_EQ(loader->hasManyDirections(), (t.newFlags & 2) != 0);
		// Setting up the renderer calls setCostume again for number 1. It must not take the
		// unchanged number as a reason to keep the old codec.
		Scumm::AkosRenderer *r = renderer(10, 12, true);
		EXPECT_EQ(r->_codec, t.newCodec);
		r->drawLimbCode(0, 0, 0);
		EXPECT_EQ(_surface, expected(t.newCodec, 13, 10, 1));
	}
}

TEST_F(ScummAkosDraw, ActorsDrawIntoTheScrolledMainScreenAtTheirScreenPosition) {
	for (int codec : {1, 5, 16}) {
		SCOPED_TRACE(testing::Message() << "codec " << codec);
		_game.reset(new TestSupport::TempDir());
		Game game(7);
		// The room is 640 wide, twice the screen, so that the main screen can be scrolled.
		game.addRoom(1, 1, minimalRoom(7, 640, 200));
		game.addResource(kCostumeResource, 1, 1, pictureCostume(codec).build());
		e = startBuilt(game, "dig");
		withoutConsole(e);
		e->startScene(1);
		a = &e->_actors[1];
		a->_costume = 1;
		a->_cost.reset();
		// The costume has an animation for direction 0 only, so it is decoded while the actor
		// faces left. Facing right afterwards makes setFacing choose the mirrored drawing without
		// decoding anything again.
		a->_facing = 270;
		e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
		a->_facing = 90;

		// The band scrolled by 13: drawing shifts its target by 5 and back.
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		vs.scrollX = 13;
		for (int y = 0; y < 30; y++)
			memset(vs.getPixels(0, y), 50, 60);
		// The dirty ranges are emptied first, so a range found in strip 2 afterwards can only come
		// from this drawing.
		for (int i = 0; i < Scumm::kVirtScreenStrips; i++)
			vs.dirtyTop[i] = vs.dirtyBottom[i] = 0;
		Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
		// The usage bit checked at the end is set for the actor number held here, so it has to
		// match actor a.
		r->_actorID = 1;
		r->_actorX = 20;
		r->_actorY = 12;
		r->_scaleX = r->_scaleY = 255;
		r->_zbuf = 0;
		r->_shadowMode = 0;
		r->_actorHitMode = false;
		r->_drawTop = 0x7FFFFFFF;
		r->_drawBottom = 0;
		r->setCostume(1, 0);
		byte actorPalette[256];
		memset(actorPalette, 255, sizeof(actorPalette));
		r->setPalette(actorPalette);
		r->setFacing(a);
		r->drawCostume(vs, e->gdi._numStrips, a, false);

		const std::vector<uint8_t> p = picture(codec);
		const byte transparent = codec == 1 ? 0 : 255;
		for (int row = 0; row < kH; row++)
			for (int col = 0; col < kW; col++) {
				const byte v = p[row * kW + col];
				const byte want = v == transparent ? 50 : codec == 1 ? (byte)(100 + v) : v;
				// 20 + 3 = 23 across and 12 - 2 = 10 down, counted on the visible screen: the
				// scroll of 13 must not shift the picture.
				EXPECT_EQ(*vs.getPixels(23 + col, 10 + row), want) << col << "," << row;
			}
		EXPECT_EQ(*vs.getPixels(22, 10), 50);
		// Strip 2 holds the picture's first columns: dirty, and the actor's.
		EXPECT_GT(vs.dirtyBottom[2], vs.dirtyTop[2]);
		EXPECT_TRUE(e->testGfxUsageBit(2 + e->_firstVisibleStrip, 1));
		e = nullptr;
	}
}

// Goes through the whole actor pass rather than a prepared renderer. The actor's position,
// visibility and redraw flag are set directly, so no walk boxes take part.
TEST_F(ScummAkosDraw, TheFramesActorPassDrawsAnAkosActorInItsRoom) {
	start(pictureCostume(16));
	a->_facing = 270;
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
	a->_facing = 90;
	a->_visible = true;
	a->_pos = Common::Point(50, 40);
	a->_needRedraw = true;
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	for (int y = 0; y < 60; y++)
		memset(vs.getPixels(0, y), 50, 100);
	e->processActors();

	const std::vector<uint8_t> p = picture(16);
	for (int row = 0; row < kH; row++)
		for (int col = 0; col < kW; col++) {
			const byte v = p[row * kW + col];
			EXPECT_EQ(*vs.getPixels(53 + col, 38 + row), v == 255 ? 50 : v) << col << "," << row;
		}
	EXPECT_EQ(a->_top, 38);
	// The bottom is one past the last row: the four rows starting at 40 - 2 = 38 are 38 to 41.
	EXPECT_EQ(a->_bottom, 42);
}

TEST_F(ScummAkosDraw, ALimbDrawsThroughItsActor) {
	start(pictureCostume(1));
	a->_facing = 270;
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
	Scumm::AkosRenderer *r = renderer(10, 12, false);
	r->setFacing(a);
	// setFacing decides the mirroring from the actor: facing left, direction 0, is the unmirrored
	// one.
	EXPECT_FALSE(r->_mirror);
	// drawLimb finds the code through the limb's position and returns 2 when something was drawn
	// and 0 when not. Unmirrored, column 0 lies at 10 - 3 = 7 and the others go left from there.
	EXPECT_EQ(r->drawLimb(a, 0), 2);
	EXPECT_EQ(_surface, expected(1, 7, 10, -1));
	EXPECT_EQ(r->_drawTop, 10);
	EXPECT_EQ(r->_drawBottom, 14);

	// Stopped, skipped and inactive limbs draw nothing.
	a->_cost.stopped = 1;
	EXPECT_EQ(r->drawLimb(a, 0), 0);
	a->_cost.stopped = 0;
	r->_skipLimbs = true;
	EXPECT_EQ(r->drawLimb(a, 0), 0);
	r->_skipLimbs = false;
	// Limb 1 was never named by the animation, so it is inactive.
	EXPECT_EQ(r->drawLimb(a, 1), 0);

	// The flip inverts the facing's mirroring, as does the costume's flag.
	a->_flip = true;
	r->setFacing(a);
	EXPECT_TRUE(r->_mirror);
}

TEST_F(ScummAkosDraw, HitTestsFindOnlyOpaquePixels) {
	start(pictureCostume(1));
	Scumm::AkosRenderer *r = renderer(10, 12, true);
	struct Case {
		int x, y;
		bool hit;
	};
	// Picture pixel (col, row) lies at (13 + col, 10 + row); (2, 1) is transparent.
	const Case cases[] = {{13, 10, true}, {17, 13, true}, {15, 11, false}, {12, 10, false}, {13, 14, false}};
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
		r->_actorHitMode = true;
		r->_actorHitX = (int16)t.x;
		r->_actorHitY = (int16)t.y;
		// Cleared for each case so that a hit can't be carried over into a case that should miss.
		r->_actorHitResult = false;
		r->_xmove = r->_ymove = 0;
		r->drawLimbCode(0, 0, 0);
		EXPECT_EQ(r->_actorHitResult, t.hit);
	}
	// In hit mode the limb is walked as if it were drawn, but no pixel may be written.
	EXPECT_EQ(_surface, std::vector<byte>(kSurfaceW * kSurfaceH, 50));
}

TEST_F(ScummAkosDraw, ScaledCodec1KeepsTheTablesColumnsAndRows) {
	start(pictureCostume(1));
	Scumm::AkosRenderer *r = renderer(10, 12, true);
	r->_scaleX = r->_scaleY = 128;
	r->drawLimbCode(0, 0, 0);
	int drawn = 0;
	for (byte v : _surface)
		drawn += v != 50;
	// About half of the columns and rows at half scale; never more than the picture.
	EXPECT_GT(drawn, 0);
	// 20 / 2 + 3 = 13, so at most 12 of the 19 opaque pixels may appear. Half of the columns and
	// half of the rows would be about 5; the bound is kept loose because which ones remain depends
	// on the table's entries.
	EXPECT_LT(drawn, kW * kH / 2 + 3);
}

TEST_F(ScummAkosDraw, ScaledCodec1UsesTheGamesOwnScaleTable) {
	struct Case {
		const char *name;
		size_t size;
		byte value;
		bool drawn;
		byte scale;
	};
	// Entries below the scale keep a row or column, others drop it, rows even at full scale;
	// a short table is read no further than its end.
	const Case cases[] = {{"keeps all", 768, 0, true, 128},
	                      {"drops all", 768, 255, false, 128},
	                      {"drops every row at full scale", 768, 255, false, 255},
	                      {"short", 4, 0, true, 128}};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		_game.reset(new TestSupport::TempDir());
		start(pictureCostume(1), 7, "ft");
		// 0xFF would mean that this game has no such variable, and the built-in table would be
		// tested instead.
		ASSERT_NE(e->VAR_CUSTOMSCALETABLE, 0xFF);
		// The variable holds the number of a string resource, not the table itself, so the
		// resource has to exist before drawing looks it up.
		byte *table = e->res.createResource(Scumm::rtString, 3, (uint32)t.size);
		memset(table, t.value, t.size);
		e->writeVar(e->VAR_CUSTOMSCALETABLE, 3);
		Scumm::AkosRenderer *r = renderer(10, 12, true);
		r->_scaleX = r->_scaleY = t.scale;
		r->drawLimbCode(0, 0, 0);
		EXPECT_EQ(_surface, t.drawn ? expected(1, 13, 10, 1) : std::vector<byte>(kSurfaceW * kSurfaceH, 50));
	}
}

TEST_F(ScummAkosDraw, PicturesTheCostumeLacksAreSkipped) {
	AkosCostume c = pictureCostume(1);
	// The stream holds three separate codes: a one-byte picture at 0, a two-byte one at 1 and a
	// group at 3. The first two name pictures that the costume doesn't have. The group lists
	// picture 9, which is missing, and then picture 0.
	c.aksq = akosPictureCode(40) + u8(0x90) + u8(0x02) + akosCommand(0xC020, u8(2) + akosComplexPicture(0, 0, 9) +
	                                                                          akosComplexPicture(0, 0, 0));
	start(c);
	Scumm::AkosRenderer *r = renderer(10, 12, true);
	EXPECT_EQ(r->drawLimbCode(0, 0, 0), 0);
	EXPECT_EQ(r->drawLimbCode(1, 0, 0), 0);
	EXPECT_EQ(_surface, std::vector<byte>(kSurfaceW * kSurfaceH, 50));
	// In a group the missing one is left out, the others drawn.
	EXPECT_EQ(r->drawLimbCode(3, 0, 0), 2);
	// Pictures in a group are placed by the offsets in the group and not by their own relX and
	// relY, so picture 0 starts at the actor's point (10, 12) and not at (13, 10).
	EXPECT_EQ(_surface, expected(1, 10, 12, 1));
}

TEST_F(ScummAkosDraw, PicturesWiderThan16BitPositionsAreClippedNotWrapped) {
	for (int codec : {1, 5, 16}) {
		SCOPED_TRACE(testing::Message() << "codec " << codec);
		_game.reset(new TestSupport::TempDir());
		AkosCostume c = pictureCostume(codec);
		// The picture's right edge lies past 32767; its few bytes of data end early.
		c.pictures[0].width = 0x7FF0;
		start(c);
		Scumm::AkosRenderer *r = renderer(100, 12, true);
		r->drawLimbCode(0, 0, 0);
		for (int y = 0; y < kSurfaceH; y++)
			if (y < 10 || y >= 14) {
				for (int x = 0; x < kSurfaceW; x++)
					EXPECT_EQ(_surface[y * kSurfaceW + x], 50) << x << "," << y;
			}
	}
}

TEST_F(ScummAkosDraw, GroupsMoveAfterTheirLastPicture) {
	AkosCostume c = pictureCostume(16);
	// The two leading words are the move, 6 and 3, followed by the picture count and each
	// picture's offsets and number.
	c.aksq = akosCommand(0xC025, le16(6) + le16(3) + u8(2) + akosComplexPicture(0, 0, 0) + akosComplexPicture(10, 5, 0));
	start(c);
	Scumm::AkosRenderer *r = renderer(5, 4, true);
	r->drawLimbCode(0, 0, 0);
	std::vector<byte> want = expected(16, 5, 4, 1);
	const std::vector<byte> second = expected(16, 15, 9, 1);
	for (size_t i = 0; i < want.size(); i++)
		if (second[i] != 50)
			want[i] = second[i];
	// The pictures stand at (5, 4) and (15, 9), unaffected by the group's own move. Added before
	// drawing, the move would have put them 6 to the right and 3 higher.
	EXPECT_EQ(_surface, want);
	EXPECT_EQ(r->_xmove, 6);
	// The second word is subtracted, so a positive 3 moves up.
	EXPECT_EQ(r->_ymove, -3);
}

TEST_F(ScummAkosDraw, ConditionsChooseThePicturesOfAGroup) {
	struct Case {
		uint32 condition;
		int32 mask;
		bool drawn;
	};
	// A condition of 0 is drawn whatever the mask. With 0x40000000 the picture needs its bit in
	// the mask: 0x10 against 0x10 draws, against 0x20 doesn't. With 0x80000000 it is the reverse.
	const Case cases[] = {
	    {0, 0, true},
	    {0x40000000 | 0x10, 0x10, true},
	    {0x40000000 | 0x10, 0x20, false},
	    {0x80000000 | 0x10, 0x20, true},
	    {0x80000000 | 0x10, 0x10, false},
	    {0x10, 0x30, true},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << t.condition << " " << t.mask);
		_game.reset(new TestSupport::TempDir());
		AkosCostume c = pictureCostume(1);
		// One condition index (1) for the group's one picture; the table starts at 4.
		c.aksq = akosCommand(0xC021, u8(11) + u8(1) + u8(1) + u8(1) + akosComplexPicture(0, 0, 0));
		// The limb's table begins at byte 4, which is entry 1, and the group's index 1 leads on to
		// entry 2. The entries before it are all ones, so a lookup at a wrong place reads a
		// different condition.
		c.akct = {0xFFFFFFFF, 0xFFFFFFFF, t.condition};
		start(c);
		Scumm::AkosRenderer *r = renderer(10, 12, true);
		r->drawLimbCode(0, 4, t.mask);
		EXPECT_EQ(_surface != std::vector<byte>(kSurfaceW * kSurfaceH, 50), t.drawn);
	}
}

TEST_F(ScummAkosDraw, ShadowModeOneDarkensColour13OnlyWithATable) {
	struct Case {
		int codec;
		bool table;
	};
	const Case cases[] = {{1, true}, {1, false}, {16, true}, {16, false}};
	byte shadows[256];
	// Only index 50, the backdrop, leads to 77. Finding 77 on the surface proves that the table is
	// looked up with the pixel already on the screen and not with the picture's colour 13.
	for (int i = 0; i < 256; i++)
		shadows[i] = (byte)(i == 50 ? 77 : 0);
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << "codec " << t.codec << (t.table ? " with a table" : ""));
		_game.reset(new TestSupport::TempDir());
		start(pictureCostume(t.codec));
		Scumm::AkosRenderer *r = renderer(10, 12, true);
		// Codec 1 maps costume colour 13 through the palette to 113: make it 13.
		r->_palette[13] = 13;
		r->_shadowMode = 1;
		r->_shadowTable = t.table ? shadows : nullptr;
		r->drawLimbCode(0, 0, 0);
		std::vector<byte> want = expected(t.codec, 13, 10, 1);
		// Picture pixel (2, 2) is colour 13.
		want[12 * kSurfaceW + 15] = t.table ? 77 : 13;
		EXPECT_EQ(_surface, want);
	}
}

TEST_F(ScummAkosDraw, ThePaletteTakesTheActorsColoursOverTheCostumes) {
	start(pictureCostume(1));
	Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
	r->setCostume(1, 0);
	byte actorPalette[256];
	memset(actorPalette, 255, sizeof(actorPalette));
	// One colour of the actor's own among entries of 255: entry 3 becomes 7, and entry 2 keeps the
	// costume's 100 + 2.
	actorPalette[3] = 7;
	r->setPalette(actorPalette);
	EXPECT_EQ(r->_palette[2], 102);
	EXPECT_EQ(r->_palette[3], 7);
	EXPECT_EQ(r->_codec, 1);
}

TEST_F(ScummAkosDraw, FullPalettesReachBompPicturesUnlessTheActorKeepsColourZero) {
	struct Case {
		byte actorZero;
		bool bompPalette;
		byte entryZero;
	};
	const Case cases[] = {{255, false, 255}, {7, true, 7}};
	for (const Case &t : cases) {
		SCOPED_TRACE(testing::Message() << "actor colour 0: " << (int)t.actorZero);
		_game.reset(new TestSupport::TempDir());
		AkosCostume c = pictureCostume(5);
		// A codec 5 costume starts with no colours, so this makes exactly 256. The order is
		// reversed, so entry 0 is 255 and entry 4 is 251.
		for (int i = 0; i < 256; i++)
			c.palette.push_back((uint8_t)(255 - i));
		start(c);
		Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
		r->setCostume(1, 0);
		byte actorPalette[256];
		memset(actorPalette, 255, sizeof(actorPalette));
		actorPalette[0] = t.actorZero;
		// Cleared first so that a pointer found afterwards was set by this call. It is handed over
		// only in the case where entry 0 ended up as something other than 255.
		e->_bompActorPalettePtr = nullptr;
		r->setPalette(actorPalette);
		EXPECT_EQ(r->_palette[0], t.entryZero);
		EXPECT_EQ(r->_palette[4], 251);
		EXPECT_EQ(e->_bompActorPalettePtr == r->_palette, t.bompPalette);
		e->_bompActorPalettePtr = nullptr;
	}
}

TEST_F(ScummAkosDraw, HE70MapsThePaletteThroughItsActorMap) {
	Game game(6, 61);
	game.addRoom(1, 1, minimalRoom(6, 320, 200));
	game.addResource(kCostumeResource, 1, 1, pictureCostume(1).build());
	e = startBuilt(game, "puttmoon");
	withoutConsole(e);
	// The index files of HE 7.0 are not read yet: an HE 6.1 game follows its rules.
	e->_heversion = 70;
	for (int i = 0; i < 256; i++)
		e->_he70PaletteMap[i] = (byte)(i ^ 0x80);
	Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
	r->setCostume(1, 0);
	byte actorPalette[256];
	memset(actorPalette, 255, sizeof(actorPalette));
	actorPalette[1] = 3;
	r->setPalette(actorPalette);
	// The map is applied last, to whichever colour was chosen: the actor's 3 becomes 131 and the
	// costume's 102 becomes 230.
	EXPECT_EQ(r->_palette[1], 3 ^ 0x80);
	EXPECT_EQ(r->_palette[2], 102 ^ 0x80);
}

TEST_F(ScummAkosDraw, Codec16SeesThroughColour255OrInHEGamesThePalettesFirstColour) {
	for (bool he : {false, true}) {
		SCOPED_TRACE(he ? "HE 6.1" : "version 7");
		_game.reset(new TestSupport::TempDir());
		AkosCostume c = pictureCostume(16);
		// Costume colour 0 is 9; the picture's first pixel is 9, its transparent one 255.
		c.palette.assign(16, 0);
		c.palette[0] = 9;
		std::vector<uint8_t> pixels = picture(16);
		// The picture now holds both candidates, 9 at its first pixel and 255 at (2, 1). Each rule
		// hides one of them and draws the other, so the two checks at the end have opposite
		// results.
		pixels[0] = 9;
		c.pictures[0].data = encodeAkosCodec16(pixels, kW, kH, 8);
		if (he) {
			Game game(6, 61);
			game.addRoom(1, 1, minimalRoom(6, 320, 200));
			game.addResource(kCostumeResource, 1, 1, c.build());
			e = startBuilt(game, "puttmoon");
			withoutConsole(e);
		} else {
			start(c);
		}
		Scumm::AkosRenderer *r = renderer(10, 12, true);
		r->drawLimbCode(0, 0, 0);
		EXPECT_EQ(_surface[10 * kSurfaceW + 13], he ? 50 : 9);
		EXPECT_EQ(_surface[11 * kSurfaceW + 15], he ? 255 : 50);
	}
}

TEST_F(ScummAkosDraw, TooManyColoursAreFatal) {
	AkosCostume c = pictureCostume(1);
	c.palette.assign(257, 1);
	start(c);
	Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
	r->setCostume(1, 0);
	// Longer than the 257 colours, so the array itself is no limit and the refusal comes from the
	// colour count.
	byte actorPalette[260];
	memset(actorPalette, 255, sizeof(actorPalette));
	EXPECT_DEATH(r->setPalette(actorPalette), "akos_setPalette: 257 is too many colors");
}

TEST_F(ScummAkosDraw, AnUnknownCodecIsFatal) {
	start(pictureCostume(7));
	// Choosing the costume and its palette accepts the unknown number; the codec is first refused
	// when a picture is drawn.
	Scumm::AkosRenderer *r = renderer(10, 12, true);
	EXPECT_DEATH(r->drawLimbCode(0, 0, 0), "akos_drawLimb: invalid codec 7");
}

TEST_F(ScummAkosDraw, ZPlanesHideCodec1Pixels) {
	start(pictureCostume(1));
	Scumm::AkosRenderer *r = renderer(10, 12, true);
	// Plane 1 masks every pixel of the surface's line 10.
	r->_zbuf = 1;
	byte *row = e->gdi.getMaskBuffer((e->_virtScreens[Scumm::kMainVirtScreen].scrollX) / 8, 10, 1);
	ASSERT_NE(row, nullptr);
	memset(row, 0xFF, kSurfaceW / 8 + 1);
	r->drawLimbCode(0, 0, 0);
	std::vector<byte> want = expected(1, 13, 10, 1);
	for (int x = 0; x < kSurfaceW; x++)
		want[10 * kSurfaceW + x] = 50;
	// A set mask bit hides the actor's pixel, so row 0 of the picture is missing and rows 1 to 3
	// are whole.
	EXPECT_EQ(_surface, want);
}

// Pictures of long transparent runs and shadow-colour rows drawn at several scale pairs, both
// facings, cut at each edge, under a patterned z-plane, through the shadow table and an HE
// colour map, and hit-tested on a grid: the screens and hits are pinned by their digests,
// taken from the renderer that walked every pixel.
TEST_F(ScummAkosDraw, Codec1ScaledCutMaskedAndShadedPicturesArePinned) {
	// At (60, 70) with relX 4 and relY -30 the mirrored picture covers columns 64 to 100 and rows
	// 40 to 89, wholly inside the surface. The cut cases move the actor until it crosses an edge.
	const int w = 37, h = 50, surfaceW = 128, surfaceH = 96;
	struct Case {
		const char *what;
		int x, y;
		byte scaleX, scaleY;
		int zbuf;
		byte shadowMode;
		int colourBits;
		bool he;
		uint32 digest[2]; // mirrored, not
		int lowColour = 0; // a colour number whose colour is its number (below 8: shaded by mode 3)
	};
	const Case cases[] = {
	    {"whole", 60, 70, 255, 255, 0, 0, 4, false, {0x61FE1521, 0x18EABBB4}},
	    {"scaled across", 60, 70, 200, 255, 0, 0, 4, false, {0xB84E5233, 0x7AA08E05}},
	    {"scaled down", 60, 70, 255, 128, 0, 0, 4, false, {0xEB8F6ABF, 0x296C56DC}},
	    {"scaled both", 60, 70, 128, 60, 0, 0, 4, false, {0xB0F7BE22, 0xAD818DF6}},
	    {"small", 60, 70, 30, 90, 0, 0, 4, false, {0xE77A94D0, 0xDD1B796F}},
	    {"cut left", 6, 70, 255, 255, 0, 0, 4, false, {0x1F2A42EF, 0x20E20801}},
	    {"cut left, scaled", 6, 70, 180, 180, 0, 0, 4, false, {0x3DE63E3E, 0xEFFB55E0}},
	    {"cut right", 122, 70, 255, 255, 0, 0, 4, false, {0xC65C7BB6, 0x67B8D83C}},
	    {"cut right, scaled", 122, 70, 180, 200, 0, 0, 4, false, {0x8CE362A8, 0xF9BE4D54}},
	    {"cut at the top", 60, 20, 255, 255, 0, 0, 4, false, {0x70887CB6, 0x28B4982E}},
	    {"cut at the top, scaled", 60, 25, 160, 160, 0, 0, 4, false, {0x81F311C0, 0xCC73FD2C}},
	    {"cut at the bottom", 60, 120, 255, 255, 0, 0, 4, false, {0xAA221A46, 0x620FD661}},
	    {"cut at the bottom, scaled", 60, 100, 220, 140, 0, 0, 4, false, {0x1CD23285, 0xB968ABAC}},
	    {"32 colours", 60, 70, 255, 255, 0, 0, 5, false, {0xE72363FA, 0xA956577B}},
	    {"32 colours, scaled, cut", 8, 110, 170, 190, 0, 0, 5, false, {0xA42BFB4A, 0xEB9D07FE}},
	    {"masked", 60, 70, 255, 255, 1, 0, 4, false, {0x9BDE3B02, 0xFD642786}},
	    {"masked, scaled, cut", 8, 110, 170, 190, 1, 0, 4, false, {0xB2508CC8, 0x10B434E4}},
	    {"shaded colour 13", 60, 70, 255, 255, 0, 1, 4, false, {0x255E3711, 0x7E68BC49}},
	    {"shadow palette, masked, scaled", 60, 70, 150, 210, 1, 3, 4, false, {0xCB10C8FC, 0xA35790FE}},
	    {"HE colour map, scaled", 60, 70, 150, 210, 0, 3, 4, true, {0x30A6D229, 0xDC3EFC9}},
	    {"HE, cut left, scaled", 6, 70, 180, 180, 1, 0, 4, true, {0x6BA8093F, 0x1E98D18F}},
	    {"64 colours", 60, 70, 255, 255, 0, 0, 6, false, {0x988C709E, 0xF92B8BCB}},
	    {"masked by a plane clear under it, cut at the top", 60, 20, 255, 255, 1, 1, 4, false, {0xD1D1D186, 0xD0561FAA}},
	    {"shadow palette", 60, 70, 255, 255, 0, 3, 4, false, {0x67C4E84C, 0x2E21D8}, 5},
	    {"HE colour map, cut at the bottom", 60, 120, 255, 255, 0, 3, 6, true, {0xE79C761F, 0x3221BB77}},
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> pixels((size_t)w * h);
		// With n bits per colour the pixels run from 1 to 2^n - 1, and 0 is kept for the holes.
		// The pixel pattern, the tables, the backdrop and the hit grid all enter the digests, so
		// changing any of them changes the pinned values.
		const int colours = 1 << c.colourBits;
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				uint8_t &v = pixels[(size_t)y * w + x];
				if ((y / 9 + x / 6) % 3 == 0)
					v = 0; // runs of holes longer than a column
				else if (y % 7 == 3)
					v = 13; // the shadow colour
				else
					v = (uint8_t)(1 + (x * 3 + y / 2) % (colours - 1));
			}
		AkosCostume costume;
		costume.codec = 1;
		for (int i = 0; i < colours; i++)
			costume.palette.push_back((uint8_t)(100 + i));
		costume.aksq = akosPictureCode(0);
		costume.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
		costume.pictures.push_back({(uint16_t)w, (uint16_t)h, 4, -30, 0, 0, encodeAkosCodec1(pixels, w, h, c.colourBits)});
		_game.reset(new TestSupport::TempDir());
		start(costume);
		// Z-plane 1 (the room's one plane): a pattern of bytes over lines 40 to 99.
		if (c.zbuf)
			for (int y = 40; y < 100; y++)
				for (int strip = 0; strip < surfaceW / 8 + 1; strip++)
					*e->gdi.getMaskBuffer(strip, y, 1) = (byte)((y + strip) % 3 ? 0 : 0xA5 >> (y & 3));
		// Eight tables of 256 entries are filled, one for each of the colours below 8 that shadow
		// mode 3 shades.
		ASSERT_GE(e->_shadowPaletteSize, 2048);
		for (int i = 0; i < 2048; i++)
			e->_shadowPalette[i] = (byte)(i * 7 + (i >> 8));
		// 256 x 256 entries, one for every pair of colours. The formula is uneven, so most pairs
		// give a result different from either colour.
		std::vector<byte> xmap(65536);
		for (size_t i = 0; i < xmap.size(); i++)
			xmap[i] = (byte)(i ^ (i >> 8) ^ 0x5A);
		if (c.he)
			e->_heversion = 90;
		for (int f = 0; f < 2; f++) {
			SCOPED_TRACE(testing::Message() << c.what << (f ? ", not mirrored" : ", mirrored"));
			Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
			r->setCostume(1, 0);
			byte actorPalette[256];
			memset(actorPalette, 255, sizeof(actorPalette));
			r->setPalette(actorPalette);
			// Mode 1 looks for 13 after the palette has been applied, and the costume would turn
			// it into 113. The low colour below is set for the same reason: mode 3 shades mapped
			// colours under 8.
			r->_palette[13] = 13;
			if (c.lowColour)
				r->_palette[c.lowColour] = (byte)c.lowColour;
			std::vector<byte> surface((size_t)surfaceW * surfaceH);
			// 251 shares no factor with the width of 128, so neighbouring rows start with
			// different values and a picture shifted by a row changes the digest.
			for (size_t i = 0; i < surface.size(); i++)
				surface[i] = (byte)(i % 251);
			r->_out.pixels = surface.data();
			r->_out.w = r->_out.pitch = surfaceW;
			r->_out.h = surfaceH;
			r->_out.bytesPerPixel = 1;
			r->_scaleX = c.scaleX;
			r->_scaleY = c.scaleY;
			r->_zbuf = (byte)c.zbuf;
			r->_mirror = f == 0;
			r->_shadowMode = c.shadowMode;
			// HE games shade through the colour map set next, so shadow mode 3 gets the shadow
			// table only in the other games.
			r->_shadowTable = c.shadowMode == 1 || (c.shadowMode == 3 && !c.he) ? e->_shadowPalette : nullptr;
			r->_xmap = c.he ? xmap.data() : nullptr;
			r->_xmapSize = c.he ? (uint32)xmap.size() : 0;
			// This is 32-bit FNV-1a, started from its usual basis; each value is XORed in and then
			// multiplied by the prime. The result depends on the order: 32 x 32 hits, then the
			// surface, then the drawn top and bottom.
			uint32 digest = 2166136261u;
			// Hits on a grid first, then the drawing.
			r->_actorHitMode = true;
			for (int hy = 0; hy < surfaceH; hy += 3)
				for (int hx = 0; hx < surfaceW; hx += 4) {
					// The drawing position and moves are set again for each of the grid's points,
					// since a draw may leave them changed.
					r->_actorX = c.x;
					r->_actorY = c.y;
					r->_xmove = r->_ymove = 0;
					r->_actorHitX = (int16)hx;
					r->_actorHitY = (int16)hy;
					r->_actorHitResult = false;
					r->drawLimbCode(0, 0, 0);
					digest = (digest ^ (r->_actorHitResult ? 1u : 0u)) * 16777619u;
				}
			r->_actorHitMode = false;
			r->_actorX = c.x;
			r->_actorY = c.y;
			r->_xmove = r->_ymove = 0;
			r->_drawTop = 0x7FFFFFFF;
			r->_drawBottom = 0;
			r->drawLimbCode(0, 0, 0);
			int drawn = 0;
			for (size_t i = 0; i < surface.size(); i++) {
				digest = (digest ^ surface[i]) * 16777619u;
				drawn += surface[i] != (byte)(i % 251);
			}
			digest = (digest ^ (uint32)r->_drawTop) * 16777619u;
			digest = (digest ^ (uint32)r->_drawBottom) * 16777619u;
			// Guards the pins themselves: a digest of an untouched surface would be just as stable
			// and would show nothing.
			EXPECT_GT(drawn, 0);
			EXPECT_EQ(digest, c.digest[f]) << "0x" << std::hex << digest;
		}
	}
}

// A picture of no height is one column that goes on to the end of its data, past 256 rows.
TEST_F(ScummAkosDraw, Codec1PictureOfNoHeightIsOneEndlessColumn) {
	AkosCostume c = pictureCostume(1);
	// 15 rows of colour 5, 10 clear, 255 of colour 3, 30 of colour 7.
	c.pictures[0] = {1, 0, 0, -2, 0, 0, u8(5 << 4 | 15) + u8(10) + u8(3 << 4) + u8(255) + u8(7 << 4) + u8(30)};
	const int h = 300;
	for (bool mirror : {true, false}) {
		SCOPED_TRACE(mirror ? "mirrored" : "not mirrored");
		_game.reset(new TestSupport::TempDir());
		start(c);
		Scumm::AkosRenderer *r = renderer(2, 3, mirror);
		std::vector<byte> surface(4 * h, 50);
		r->_out.pixels = surface.data();
		r->_out.w = r->_out.pitch = 4;
		r->_out.h = h;
		r->drawLimbCode(0, 0, 0);
		std::vector<byte> want(4 * h, 50);
		for (int y = 1; y < h; y++)
			want[(size_t)y * 4 + 2] = y < 16 ? 105 : y < 26 ? 50 : y < 281 ? 103 : 107;
		EXPECT_EQ(surface, want);
	}
}

// ---- HE games ----


class ScummAkosHE : public ScummAkos {
protected:
	// An HE 6.1 game whose room 1 holds costume 1, following the AKOS rules of HE version he
	// (the index files of later HE versions are not read yet); the room is not entered.
	Scumm::ScummEngine *startHE(const AkosCostume &costume, int he) {
		Game game(6, 61);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		game.addResource(kCostumeResource, 1, 1, costume.build());
		// talk lines print in charset 1
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, {{'h', solidGlyph(4, 8, 1)}}));
		e = startBuilt(game, "puttmoon");
		withoutConsole(e);
		e->initCharset(1);
		// Raised only once the game is running: the files are read by the 6.1 rules, and the
		// costume code sees the later version from here on.
		e->_heversion = (uint8)he;
		a = &e->_actors[1];
		a->_costume = 1;
		a->_cost.reset();
		return e;
	}
};

// From HE 8.0 a limb brings its own part of the jump table, an offset and a count found through
// AKSF by the start of its sequence. Value n takes AKFO entry 1 + 2 * (n - 1), so 1, 2 and 3 read
// entries 1, 3 and 5, which hold 4, 5 and 6. The 9s between them must never be used.
TEST_F(ScummAkosHE, TheJumpTableOfHE80UsesEverySecondEntryFromTheLimbsOffset) {
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC088, u8(5)) + u8(2) + u8(3) + u8(4);
	AkosCostume c = streamCostume(aksq, 6);
	c.animations = {akosAnimation({{0, 6, 0, 6}})};
	// The limb's sequence (start 0) has its entries from AKFO entry 1 on, two apart.
	c.akfo = {9, 4, 9, 5, 9, 6};
	c.aksf = {{0, 1, 3}};
	startHE(c, 80);
	a->_facing = 270;
	// Decoding is what fills the limb's offset and count, so setLimb would not be enough for this
	// test.
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);
	EXPECT_EQ(a->_cost.heJumpOffsetTable[0], 1);
	EXPECT_EQ(a->_cost.heJumpCountTable[0], 3);

	const int targets[3] = {4, 5, 6};
	for (int v = 0; v < 3; v++) {
		a->_cost.curpos[0] = 0;
		a->_animVariable[5] = (int16)(v + 1);
		EXPECT_TRUE(step());
		EXPECT_EQ(a->_cost.curpos[0], targets[v]);
	}
	a->_cost.curpos[0] = 0;
	a->_animVariable[5] = 4;
	// The limit is the limb's own count of 3, not the six entries in AKFO.
	EXPECT_DEATH(step(), "akos_increaseAnim: invalid jump value 3");
}

TEST_F(ScummAkosHE, ASequenceMissingFromTheTablesIsFatal) {
	AkosCostume c = streamCostume(akosPictureCode(1) + akosPictureCode(2), 2);
	// The one AKSF entry is for a sequence that starts at 7, while the limb's starts at 0. The
	// search fails while the animation is being decoded, before any step.
	c.aksf = {{7, 0, 0}};
	startHE(c, 80);
	a->_facing = 270;
	EXPECT_DEATH(e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF), "Sequence not found in actor 0x1 costume 1");
}

TEST_F(ScummAkosHE, ConditionCommandsSetAndReadTheActorsBits) {
	// The commands depend on each other within one step: variable 2 is set to 1 and then used to
	// set user condition 3, which is read back into variable 4. Talk condition 4 is set and read
	// into variable 6, and condition 40 is read into variable 7.
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC010, le16(1) + u8(2)) +
	                         akosCommand(0xC045, u8(5) + u8(3) + u8(2)) + akosCommand(0xC046, u8(5) + u8(3) + u8(4)) +
	                         akosCommand(0xC047, u8(5) + u8(4) + u8(0)) + akosCommand(0xC048, u8(5) + u8(4) + u8(6)) +
	                         akosCommand(0xC046, u8(5) + u8(40) + u8(7)) + u8(9);
	startHE(streamCostume(aksq, 6), 80);
	setLimb(6, 0, 0, (uint16)(aksq.size() - 1));
	// Starts at something other than 0, so the 0 at the end shows that the command wrote it.
	a->_animVariable[7] = 5;
	EXPECT_TRUE(step());
	// User condition 3 is bit 18, talk condition 4 bit 3.
	EXPECT_TRUE(a->_heCondMask & (1 << 18));
	EXPECT_TRUE(a->_heCondMask & (1 << 3));
	EXPECT_EQ(a->_animVariable[4], 1);
	EXPECT_EQ(a->_animVariable[6], 1);
	// A condition number past 32 reads as not set.
	EXPECT_EQ(a->_animVariable[7], 0);
}

TEST_F(ScummAkosHE, CostumeSoundsCountFromZeroInHEAndFromOneBefore) {
	struct Case {
		int he;
		const char *gameid;
		int expectSound;
	};
	// The same number 2 in the stream picks _sound[2], 30, in the HE game and _sound[1], 20, in
	// the other. The sound taken through a variable has no such shift: 31 gives _sound[31] in
	// both.
	const Case cases[] = {{61, "puttmoon", 30}, {0, "dig", 20}};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.gameid);
		_game.reset(new TestSupport::TempDir());
		const std::string aksq = akosPictureCode(1) + akosCommand(0xC015, u8(2)) + akosCommand(0xC044, u8(3)) +
		                         akosCommand(0xC015, u8(30)) + u8(2);
		if (t.he)
			startHE(streamCostume(aksq, 6), t.he);
		else
			start(streamCostume(aksq, 6));
		setLimb(6, 0, 0, (uint16)(aksq.size() - 1));
		a->_sound[1] = 20;
		a->_sound[2] = 30;
		a->_sound[31] = 40;
		a->_animVariable[3] = 31;
		EXPECT_TRUE(step());
		// The sound by number, the one by variable; 30 is past the 24 the command reaches.
		ASSERT_EQ(e->_akosQueuePos, 2);
		EXPECT_EQ(e->_akosQueue[1].cmd, Scumm::AKQC_StartSound);
		EXPECT_EQ(e->_akosQueue[1].param1, t.expectSound);
		EXPECT_EQ(e->_akosQueue[2].param1, 40);
		// The test looks at the entries alone; dropping them means that the sounds are never
		// started.
		e->_akosQueuePos = 0;
	}
}

TEST_F(ScummAkosHE, QueuedCommandsMoveAndSpeakTheActor) {
	const std::string aksq = akosPictureCode(1) + akosCommand(0xC0A0, u8(2) + u8(0)) + akosCommand(0xC080, u8(0)) +
	                         akosCommand(0xC0A0, u8(40) + u8(0)) + akosCommand(0xC086) + u8(2);
	startHE(streamCostume(aksq, 6), 72);
	setLimb(6, 0, 0, (uint16)(aksq.size() - 1));
	// startHE doesn't enter a room or give the actor one, so it is set here; otherwise room 0 at
	// the end would prove nothing.
	a->_room = 1;
	a->_pos = Common::Point(30, 40);
	a->_frame = 9;
	a->_heTalkQueue[2].posX = 5;
	a->_heTalkQueue[2].posY = -30;
	a->_heTalkQueue[2].color = 9;
	strcpy((char *)a->_heTalkQueue[2].sentence, "hi");
	EXPECT_TRUE(step());
	ASSERT_EQ(e->_akosQueuePos, 4);
	EXPECT_EQ(e->_akosQueue[2].cmd, Scumm::AKQC_StartAnimation);
	e->akos_processQueue();
	// Out of the room and talk line 2 spoken; line 40 does not exist.
	EXPECT_EQ(a->_room, 0);
	EXPECT_EQ(e->_actorToPrintStrFor, 1);
	EXPECT_EQ(a->_talkPosX, 5);
	EXPECT_EQ(a->_talkPosY, -30);
	EXPECT_EQ(a->_talkColor, 9);
	EXPECT_EQ(e->_string[0].color, 9);
}

TEST_F(ScummAkosHE, HEGamesDrawNoStepLimbsOfTypeEight) {
	startHE(streamCostume(akosPictureCode(0), 8), 71);
	Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
	r->setCostume(1, 0);
	std::vector<byte> surface(32 * 16, 0);
	r->_out.pixels = surface.data();
	r->_out.w = r->_out.pitch = 32;
	r->_out.h = 16;
	r->_actorX = r->_actorY = 8;
	r->_scaleX = r->_scaleY = 255;
	a->_cost.curpos[0] = 0;
	// Type 6 is the control: with the same picture and position it is drawn, so the empty result
	// for type 8 comes from the type alone.
	for (int type : {6, 8}) {
		a->_cost.active[0] = (byte)type;
		r->_xmove = r->_ymove = 0;
		EXPECT_EQ(r->drawLimb(a, 0) != 0, type == 6) << "type " << type;
	}
}

} // End of namespace akos_test
} // End of namespace ScummTest
