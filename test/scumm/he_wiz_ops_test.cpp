// HE 9.0 and 10.0 Wiz, flood-fill, palette, video and font opcodes: each sub-operation's
// byte and operand order in both tables, the requests they build and start, and built games
// whose scripts draw, fill and recolour through them.
#include "common/endian.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/he_wiz_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"
#include "support/scumm/wiz.h"

#include "he_fixture.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ScummTest {
namespace he_wiz_ops_test {

using namespace ScummTestData;
using Scumm::ScummEngine_v90he;
using Scumm::WizParameters;

// Image 1: 8 x 6 raw, pixel (x, y) = 10 * y + x + 1, with RMAP, SPOT (3, 4) and RGBS.
// Image 2: two RLE states of 4 x 4 and 5 x 3, transparent colour 5 left of column 2.
WizState rawState() {
	// Picks a formula in which no colour repeats. Rows hold 1..8, 11..18 and so on up to 51..58,
	// so one pixel's value tells where it came from: 33 can be only column 2 of row 3. The pixel,
	// clipping and histogram checks rely on this.
	WizState s;
	s.compression = 0;
	s.picture = wizPicture(8, 6, [](int x, int y) { return 10 * y + x + 1; });
	s.rmap = true;
	s.spot = true;
	s.spotX = 3;
	s.spotY = 4;
	s.rgbs = true;
	// Red is the index itself and green is half of it, rounded down, so colour 100 is (100, 50, 0)
	// and colour 120 is (120, 60, 0). The palette tests check these greens after loading the slot
	// from the image.
	s.palette = wizPalette([](int i) { return (uint8_t)i; }, [](int i) { return (uint8_t)(i / 2); },
	                       [](int) { return (uint8_t)0; });
	return s;
}
// The two states differ in size as well as in colour, so a query that ignored its state operand
// would answer 4 x 4 instead of 5 x 3.
std::string rleImage() {
	WizState a;
	a.compression = 1;
	a.picture = wizPicture(4, 4, [](int x, int) { return x < 2 ? 5 : 7; });
	// The copy keeps compression 1 from the first state; the picture is replaced on the next line.
	WizState b = a;
	b.picture = wizPicture(5, 3, [](int, int) { return 9; });
	return multImage({a, b});
}

// Drives one opcode at a time without a script: start() builds and enters a game, run() pushes
// operands, feeds the sub-operation byte and executes the opcode, and popResult() takes the
// answer. start() has to come first, because it also decides which opcode table run() uses.
class HEWizOps : public HEFixture {
protected:
	// A built game of the HE version (90, 99 or 100) in a 640 x 480 room 1 holding the two
	// images, three palette slots from HE 9.9 on, global scripts by number.
	ScummEngine_v90he *start(int he, const std::map<int, std::string> &scripts = {}) {
		// Set on each start, so a test that loops over versions gets the opcode bytes of the game
		// it has just built.
		_he100 = he >= 100;
		// Replaces the directory of the previous game, so a test may call start() again for
		// another version; engine pointers from the earlier call should not be used after that.
		_game.reset(new TestSupport::TempDir());
		Game game(6, he);
		addHERoom(game, 1, 640, 480);
		game.addResource(kImageResource, 1, 1, awizImage(rawState()));
		game.addResource(kImageResource, 2, 1, rleImage());
		game.sizes.images = 10;
		game.sizes.sprites = 16;
		// Slots are numbered from 1, and block 0 lies before them, so three slots take four blocks
		// of 1024 bytes. Below HE 9.9 there are none, and the palette helpers must not be used.
		game.sizes.palettes = he >= 99 ? 3 : 0;
		game.sizes.globalObjects = 10;
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		// The ending script 1 is added just when the map is empty. A caller who passes scripts
		// gets those numbers and no others.
		if (scripts.empty())
			game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		// The id decides which game is detected: 90 gives baseball, 99 gives puttcircus, 100 gives
		// basketball. 99 still uses the HE 9.0 opcode bytes, since _he100 starts at 100.
		const char *id = he >= 100 ? "basketball" : he >= 99 ? "puttcircus" : "baseball";
		Scumm::ScummEngine *e = startBuilt(game, id);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->startScene(1);
		// Confirms that the game was detected as the version asked for. The unchecked casts to the
		// v90 and v99 engine classes depend on it.
		EXPECT_EQ(e->_heversion, he);
		// Draws map colours through slot 1, which a room's palette sets; these rooms have none.
		if (he >= 99)
			for (int i = 0; i < 256; i++)
				static_cast<Scumm::ScummEngine_v99he *>(e)->_hePalettes[1024 + 768 + i] = (byte)i;
		return static_cast<ScummEngine_v90he *>(e);
	}

	// A text on the string stack, named by the -1 pushed after it.
	void pushText(ScummEngine_v90he *e, const std::string &s) {
		// The string reader takes its characters from the script stream up to a zero byte, hence
		// the terminator. The text must be read before the sub-operation byte is fed, and so run()
		// calls this first.
		feed(e, s + std::string(1, '\0'));
		e->o72_getScriptString();
		e->push(-1);
	}
	// The opcode run through the engine's table with its sub-operation byte.
	void run(ScummEngine_v90he *e, HE90Op op, int sub, std::initializer_list<int> pushes = {},
	         const char *text = nullptr) {
		// Operands go on in script order, so the last one listed is popped first. A text goes on
		// top of them; a sub-operation with its text in another place has to be set up by hand.
		pushAll(e, pushes);
		if (text)
			pushText(e, text);
		// Sub-operation bytes above 127, such as 255, turn negative in a signed char, but the bit
		// pattern is what gets fed.
		feed(e, std::string(1, (char)sub));
		// Going through executeOpcode checks the table entry too, not just the handler behind it.
		e->executeOpcode((byte)he90OpcodeByte(op, _he100));
	}
	int popResult(ScummEngine_v90he *e) {
		// A depth of exactly one shows that the opcode took all its operands and pushed a single
		// result. With a marker value pushed beneath, the same check shows that nothing was
		// pushed.
		EXPECT_EQ(e->_scummStackPos, 1);
		return e->pop();
	}
	// Reads the back buffer, where the image draws in these tests are checked; frontPixel reads
	// the buffer that the plain screen fill paints.
	byte backPixel(Scumm::ScummEngine *e, int x, int y) {
		return *e->_virtScreens[Scumm::kMainVirtScreen].getBackPixels(x, y);
	}
	byte frontPixel(Scumm::ScummEngine *e, int x, int y) {
		return *e->_virtScreens[Scumm::kMainVirtScreen].getPixels(x, y);
	}
	const byte *palette(ScummEngine_v90he *e, int slot) {
		// A slot is 1024 bytes: 256 colours of three bytes, then from offset 768 one remap byte
		// per colour. Green of colour 100 is at 3 * 100 + 1 and its remap byte at 768 + 100. The
		// engine must be HE 9.9 or later.
		return static_cast<Scumm::ScummEngine_v99he *>(e)->_hePalettes + 1024 * slot;
	}

	// Chooses between the two opcode tables in run(); start() sets it.
	bool _he100 = false;
};

// ---- Wiz requests: every field-setting sub-operation in both tables ----

struct FieldCase {
	// One sub-operation with its byte in both tables. The operands are in push order, text is null
	// when none is taken, and check looks at the request afterwards.
	const char *name;
	int he90, he100;
	std::vector<int> pushes;
	const char *text;
	std::function<void(const WizParameters &, const ScummEngine_v90he::WizRequestValues &)> check;
};

// A rectangle as left, top, right, bottom.
std::vector<int> edges(const Common::Rect &r) {
	return {r.left, r.top, r.right, r.bottom};
}

// Built once and shared by both table runs. The operands and the check are the same for the two
// versions; just the sub-operation byte differs.
const std::vector<FieldCase> &fieldCases() {
	using V = ScummEngine_v90he::WizRequestValues;
	static const std::vector<FieldCase> cases = {
	    {"draw", 48, 29, {}, nullptr, [](const WizParameters &p, const V &) { EXPECT_EQ(p.processMode, 1); }},
	    {"capture", 51, 11, {1, 10, 20, 30, 40}, nullptr,
	     [](const WizParameters &p, const V &) {
		     // Masking with 0x300 and comparing with 0x300 requires both bits, where a plain truth
		     // test would pass with one of them.
		     EXPECT_EQ(p.processFlags & 0x300, 0x300);
		     EXPECT_EQ(p.processMode, 2);
		     EXPECT_EQ(edges(p.box), (std::vector<int>{10, 20, 30, 40}));
		     // The compression type is pushed before the rectangle, so it is popped last, after
		     // bottom, right, top and left.
		     EXPECT_EQ(p.compressionType, 1);
	     }},
	    {"load", 49, 47, {}, "pic.bmp",
	     [](const WizParameters &p, const V &) {
		     EXPECT_TRUE(p.processFlags & Scumm::kWPFFileName);
		     EXPECT_EQ(p.processMode, 3);
		     EXPECT_STREQ(p.fileName, "pic.bmp");
	     }},
	    {"save", 50, 64, {2}, "out.bmp",
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processMode, 4);
		     // The write mode lies under the text on the stack, so the file name is taken first
		     // and the 2 after it.
		     EXPECT_EQ(p.fileWriteMode, 2);
		     EXPECT_STREQ(p.fileName, "out.bmp");
	     }},
	    {"mode 7", 131, 58, {3, 11, 12}, nullptr,
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processFlags & 0x1102, 0x1102);
		     EXPECT_EQ(p.processMode, 7);
		     EXPECT_EQ(p.compressionType, 3);
		     // The three operands split up: 3, pushed first, becomes the compression type, while
		     // 11 and 12 are kept apart from the parameters in push order.
		     EXPECT_EQ(v.mode7[0], 11);
		     EXPECT_EQ(v.mode7[1], 12);
	     }},
	    {"empty image", 217, 53, {}, nullptr, [](const WizParameters &p, const V &) { EXPECT_EQ(p.processMode, 8); }},
	    {"fill rectangle", 133, 138, {1, 2, 3, 4, 9}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags & 0x60000, 0x60000);
		     EXPECT_EQ(p.processMode, 9);
		     EXPECT_EQ(edges(p.fillBox), (std::vector<int>{1, 2, 3, 4}));
		     EXPECT_EQ(p.fillColor, 9);
	     }},
	    {"fill line", 134, 136, {1, 2, 3, 4, 9}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processMode, 10);
		     EXPECT_EQ(edges(p.fillBox), (std::vector<int>{1, 2, 3, 4}));
	     }},
	    {"fill pixel", 135, 137, {5, 6, 7}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags & 0x60000, 0x60000);
		     EXPECT_EQ(p.processMode, 11);
		     // A single point is stored as a rectangle whose corners coincide: (5, 6) becomes 5,
		     // 6, 5, 6.
		     EXPECT_EQ(edges(p.fillBox), (std::vector<int>{5, 6, 5, 6}));
		     EXPECT_EQ(p.fillColor, 7);
	     }},
	    {"flood fill", 136, 134, {5, 6, 7}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processMode, 12);
		     EXPECT_EQ(edges(p.fillBox), (std::vector<int>{5, 6, 5, 6}));
	     }},
	    {"mode 13", 141, 131, {}, nullptr, [](const WizParameters &p, const V &) { EXPECT_EQ(p.processMode, 13); }},
	    {"mode 14", 196, 129, {}, nullptr, [](const WizParameters &p, const V &) { EXPECT_EQ(p.processMode, 14); }},
	    {"font 15", 142, 128, {1, 2, 3, 4}, "Arial",
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processMode, 15);
		     // Values are popped in reverse but have to be stored in push order, which the
		     // differing numbers 1 to 4 show.
		     EXPECT_EQ(std::vector<int>(v.font, v.font + 4), (std::vector<int>{1, 2, 3, 4}));
		     EXPECT_STREQ((const char *)v.fontText[0], "Arial");
	     }},
	    {"font 16", 143, 130, {5, 6}, "Hello",
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processMode, 16);
		     EXPECT_EQ(std::vector<int>(v.font, v.font + 2), (std::vector<int>{5, 6}));
		     // This text has its own place, index 1, so it does not overwrite the one kept by mode
		     // 15 at index 0.
		     EXPECT_STREQ((const char *)v.fontText[1], "Hello");
	     }},
	    {"font 17", 189, 133, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr,
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processMode, 17);
		     EXPECT_EQ(std::vector<int>(v.font, v.font + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
	     }},
	    {"empty width", 32, 84, {100}, nullptr,
	     [](const WizParameters &p, const V &) {
		     // Compares the whole flag word, which the fresh request had set to zero, so a second
		     // bit set by mistake would fail as well.
		     EXPECT_EQ(p.processFlags, Scumm::kWPFEmptyWidth);
		     EXPECT_EQ(p.emptyWidth, 100);
	     }},
	    {"empty height", 33, 39, {50}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFEmptyHeight);
		     EXPECT_EQ(p.emptyHeight, 50);
	     }},
	    {"state", 52, 73, {3}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFState);
		     EXPECT_EQ(p.img.state, 3);
	     }},
	    {"angle", 53, 2, {90}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFAngle);
		     EXPECT_EQ(p.angle, 90);
	     }},
	    {"flags", 54, 67, {0x400}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFFlags);
		     // The new flags are joined to those already there: the remap flag set before the
		     // opcode survives next to 0x400.
		     EXPECT_EQ(p.img.flags, 0x400 | Scumm::kWIFRemap);
	     }},
	    {"extra image", 62, 7, {4}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFExtraImage);
		     EXPECT_EQ(p.extraImage, 4);
	     }},
	    {"position", 65, 6, {7, 8}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFPosition);
		     EXPECT_EQ(p.img.x1, 7);
		     EXPECT_EQ(p.img.y1, 8);
	     }},
	    {"position, second byte", 154, 132, {9, 10}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.img.x1, 9);
		     EXPECT_EQ(p.img.y1, 10);
	     }},
	    {"clip box", 67, 18, {1, 2, 30, 40}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFClipBox);
		     EXPECT_EQ(edges(p.box), (std::vector<int>{1, 2, 30, 40}));
	     }},
	    {"box alone", 47, 36, {3, 4, 50, 60}, nullptr,
	     [](const WizParameters &p, const V &) {
		     // Takes the same four operands as the clip box but sets no flag. The numbers differ
		     // from the clip box case, because a new request keeps the old box and a leftover
		     // could otherwise pass.
		     EXPECT_EQ(p.processFlags, 0);
		     EXPECT_EQ(edges(p.box), (std::vector<int>{3, 4, 50, 60}));
	     }},
	    {"palette", 86, 57, {2}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFPalette);
		     EXPECT_EQ(p.img.palette, 2);
	     }},
	    {"scale", 92, 65, {512}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFScale);
		     EXPECT_EQ(p.scale, 512);
	     }},
	    {"shadow", 98, 70, {3}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFShadow);
		     EXPECT_EQ(p.img.shadow, 3);
	     }},
	    {"destination", 137, 135, {6}, nullptr,
	     [](const WizParameters &p, const V &) {
		     EXPECT_EQ(p.processFlags, Scumm::kWPFDstResNum);
		     EXPECT_EQ(p.dstResNum, 6);
	     }},
	    {"0x100000 values", 139, 54, {21, 22}, nullptr,
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processFlags, 0x100000);
		     EXPECT_EQ(v.flag100000[0], 21);
		     EXPECT_EQ(v.flag100000[1], 22);
	     }},
	    {"polygon", 246, 68, {13}, nullptr,
	     [](const WizParameters &p, const V &v) {
		     EXPECT_EQ(p.processFlags, 0x23);
		     // The polygon flag is added to the remap flag, and the one operand, 13, lands in x1,
		     // y1 and the first mode 7 value.
		     EXPECT_EQ(p.img.flags, Scumm::kWIFRemap | Scumm::kWIFPolygon);
		     EXPECT_EQ(p.img.x1, 13);
		     EXPECT_EQ(p.img.y1, 13);
		     EXPECT_EQ(v.mode7[0], 13);
	     }},
	    {"dropped value", 46, 37, {99}, nullptr,
	     [](const WizParameters &p, const V &) {
		     // The operand has no visible effect here; that it was popped is shown by the caller's
		     // check for 777.
		     EXPECT_EQ(p.processFlags, 0);
		     EXPECT_EQ(p.processMode, 0);
	     }},
	};
	return cases;
}

// Runs the whole table of cases against one engine per version. Requests follow one another in the
// same engine, so each case starts a new one first.
TEST_F(HEWizOps, EachSubOperationSetsItsFieldsFromItsOperandsInBothTables) {
	for (int he : {90, 100}) {
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		for (const FieldCase &c : fieldCases()) {
			SCOPED_TRACE(std::string(c.name) + (he == 100 ? " (HE 10.0)" : " (HE 9.0)"));
			// A fresh request on image 1 with its flags set to remap.
			run(e, HE90Op::kWizImageOps, he == 100 ? 0 : 57, {1});
			// The start has just cleared these flags. Setting one bit by hand lets the flags and
			// polygon cases prove that they add to the word instead of replacing it.
			e->_wizParams.img.flags = Scumm::kWIFRemap;
			std::vector<int> pushes = c.pushes;
			// Operands come from a vector, which run() cannot take, so its steps are repeated here
			// with a marker placed underneath.
			pushAll(e, {777}); // below the operands: must stay
			for (int v : pushes)
				e->push(v);
			if (c.text)
				pushText(e, c.text);
			feed(e, std::string(1, (char)(he == 100 ? c.he100 : c.he90)));
			e->executeOpcode((byte)he90OpcodeByte(HE90Op::kWizImageOps, he == 100));
			// Popping one operand too many would eat the 777, and popping one too few would leave
			// the depth above one.
			EXPECT_EQ(e->_scummStackPos, 1);
			EXPECT_EQ(e->pop(), 777);
			c.check(e->_wizParams, e->_wizRequestValues);
		}
	}
}

// Fills the request with leftovers and starts a new one on image 2, to fix which fields are reset
// and which carry over between requests.
TEST_F(HEWizOps, StartingARequestClearsItsModeFlagsAndRemapsAndKeepsTheRest) {
	ScummEngine_v90he *e = start(90);
	ASSERT_TRUE(e);
	WizParameters &p = e->_wizParams;
	p.processMode = 9;
	p.processFlags = 0x1234;
	p.remapCount = 5;
	p.img.flags = 0x40;
	p.spriteId = 3;
	p.spriteGroup = 4;
	p.scale = 300;
	p.box = Common::Rect(1, 2, 3, 4);
	e->_wizRequestValues.flag100000[0] = e->_wizRequestValues.flag100000[1] = 8;
	run(e, HE90Op::kWizImageOps, 57, {2});
	EXPECT_EQ(p.img.resNum, 2);
	EXPECT_EQ(p.processMode, 0);
	EXPECT_EQ(p.processFlags, 0);
	EXPECT_EQ(p.remapCount, 0);
	EXPECT_EQ(p.img.flags, 0);
	EXPECT_EQ(p.spriteId, 0);
	EXPECT_EQ(p.spriteGroup, 0);
	EXPECT_EQ(e->_wizRequestValues.flag100000[0], 0);
	EXPECT_EQ(e->_wizRequestValues.flag100000[1], 0);
	// The scale and the box outlive the start, but the flag word that marks which fields were
	// given is zero again. A script has to set them anew for them to be marked.
	EXPECT_EQ(p.scale, 300);
	EXPECT_EQ(edges(p.box), (std::vector<int>{1, 2, 3, 4}));
}

// ---- Wiz requests processed ----

TEST_F(HEWizOps, ThreeRemapEntriesRecolourTheImageWhenTheRequestRuns) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		// The start, remap and run bytes differ per table, but the operands are the same: colour
		// index, then its new colour.
		const int remap = he == 100 ? 21 : 66;
		run(e, HE90Op::kWizImageOps, he == 100 ? 0 : 57, {1});
		run(e, HE90Op::kWizImageOps, remap, {3, 30});
		run(e, HE90Op::kWizImageOps, remap, {4, 40});
		// HE 9.0 has a second byte for the same entry.
		run(e, HE90Op::kWizImageOps, he == 100 ? 21 : 249, {5, 50});
		// Three single-entry calls gather in one request instead of replacing each other, and the
		// remap sub-operation itself selects mode 6.
		EXPECT_EQ(e->_wizParams.remapCount, 3);
		EXPECT_EQ(e->_wizParams.processMode, 6);
		run(e, HE90Op::kWizImageOps, he == 100 ? 92 : 255);
		uint32 size = 0;
		// Running the request writes the entries into the RMAP block of the image resource, so the
		// result is read from there and not from the request.
		const byte *rmap = e->_wiz->findWizBlock(Scumm::makeTag('R', 'M', 'A', 'P'), 1, 0, &size);
		ASSERT_TRUE(rmap);
		EXPECT_EQ(READ_BE_UINT32(rmap), (uint32)Scumm::Wiz::kRemapMarker);
		// The block begins with a four-byte marker and the 256-entry table follows, so the entry
		// for colour 3 is at byte 7.
		EXPECT_EQ(rmap[4 + 3], 30);
		EXPECT_EQ(rmap[4 + 4], 40);
		EXPECT_EQ(rmap[4 + 5], 50);
		EXPECT_EQ(rmap[4 + 6], 6); // untouched identity entry
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(HEWizOps, RemapEntriesPastTheTablesAreRefused) {
	ScummEngine_v90he *e = start(90);
	ASSERT_TRUE(e);
	run(e, HE90Op::kWizImageOps, 57, {1});
	run(e, HE90Op::kWizImageOps, 66, {7, 70});
	// Indexes outside the palette: consumed, not stored.
	run(e, HE90Op::kWizImageOps, 66, {256, 1});
	// The valid indexes are 0 to 255, so this and the call above probe both sides. Refused entries
	// must still take their two operands, or the rest of a script would run on a shifted stack.
	run(e, HE90Op::kWizImageOps, 66, {-1, 1});
	EXPECT_EQ(e->_wizParams.remapCount, 1);
	EXPECT_EQ(e->_scummStackPos, 0);
	// A full request takes no 257th entry.
	for (int i = 0; i < 300; i++)
		run(e, HE90Op::kWizImageOps, 66, {i % 256, 2});
	// One entry was there and 300 more were tried; the count stops at 256, and the surplus calls
	// still empty the stack.
	EXPECT_EQ(e->_wizParams.remapCount, 256);
	EXPECT_EQ(e->_scummStackPos, 0);
	// The first entry of a request clears the entry list first.
	run(e, HE90Op::kWizImageOps, 57, {1});
	run(e, HE90Op::kWizImageOps, 66, {9, 90});
	EXPECT_EQ(e->_wizParams.remapEntries[0], 9);
	EXPECT_EQ(e->_wizParams.remapEntries[1], 0);
}

// A script may run a request without an image. The pixel at the requested position must stay as it
// was, and the mode must not be looked at.
TEST_F(HEWizOps, ARequestOnImageZeroDoesNothing) {
	ScummEngine_v90he *e = start(90);
	ASSERT_TRUE(e);
	const byte before = backPixel(e, 10, 10);
	run(e, HE90Op::kWizImageOps, 57, {0});
	run(e, HE90Op::kWizImageOps, 65, {10, 10});
	run(e, HE90Op::kWizImageOps, 48);
	run(e, HE90Op::kWizImageOps, 255);
	EXPECT_EQ(backPixel(e, 10, 10), before);
	// Mode 16 would be fatal if it ran.
	run(e, HE90Op::kWizImageOps, 143, {1, 2}, "x");
	// No new start comes between, so the request still names image 0. Getting past this line is
	// the check.
	run(e, HE90Op::kWizImageOps, 255);
}

TEST_F(HEWizOps, ImmediateDrawPutsTheImageOnTheScreenAtOnce) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		// The draw has to reach the back buffer with no full redraw pending.
		e->_fullRedraw = false;
		e->_wizParams.spriteId = 4;
		// image, x, y, state, flags
		run(e, HE90Op::kWizImageOps, he == 100 ? 55 : 56, {1, 100, 50, 0, 0});
		// The image's first pixel, colour 1, lands on the given position, and its last, (7, 5)
		// with colour 58, seven columns and five rows further on.
		EXPECT_EQ(backPixel(e, 100, 50), 1);
		EXPECT_EQ(backPixel(e, 107, 55), 58);
		// The immediate draw goes through the shared request fields and leaves its values there
		// for whatever reads them next.
		EXPECT_EQ(e->_wizParams.img.resNum, 1);
		EXPECT_EQ(e->_wizParams.img.x1, 100);
		// Only HE 10.0 clears the sprite fields here.
		EXPECT_EQ(e->_wizParams.spriteId, he == 100 ? 0 : 4);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(HEWizOps, FillRequestsPaintInsideTheImage) {
	// Raw pixels are read back from HE 9.9 on.
	ScummEngine_v90he *e = start(99);
	ASSERT_TRUE(e);
	run(e, HE90Op::kWizImageOps, 57, {1});
	// The edges are half-open here: 1, 1, 3, 2 covers columns 1 and 2 of row 1. Pixel (3, 1) keeps
	// 14 and (0, 1) keeps 11.
	run(e, HE90Op::kWizImageOps, 133, {1, 1, 3, 2, 200}); // right and bottom outside the area
	run(e, HE90Op::kWizImageOps, 255);
	run(e, HE90Op::kWizImageOps, 57, {1});
	// (7, 5) is the last pixel of the 8 x 6 image, the furthest point still inside it.
	run(e, HE90Op::kWizImageOps, 135, {7, 5, 201});
	run(e, HE90Op::kWizImageOps, 255);
	EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, 1, 1, 0), 200);
	EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, 2, 1, 0), 200);
	EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, 3, 1, 0), 14);
	EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, 0, 1, 0), 11);
	EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, 7, 5, 0), 201);
}

TEST_F(HEWizOps, AFloodFillWithAClipBoxFillsItsLastColumnAndRowToo) {
	ScummEngine_v90he *e = start(99);
	ASSERT_TRUE(e);
	// The image one colour, then a fill from (1, 1) inside the box (0, 0) to (3, 2).
	run(e, HE90Op::kWizImageOps, 57, {1});
	// A fill rectangle leaves out its right and bottom, so 8 and 6 are needed to cover all 48
	// pixels. The flat colour gives the flood fill nothing but the box to stop at.
	run(e, HE90Op::kWizImageOps, 133, {0, 0, 8, 6, 50});
	run(e, HE90Op::kWizImageOps, 255);
	run(e, HE90Op::kWizImageOps, 57, {1});
	// Unlike the fill rectangle, this box counts its last column and row: 0, 0, 3, 2 gives 4 x 3 =
	// 12 pixels of colour 60.
	run(e, HE90Op::kWizImageOps, 67, {0, 0, 3, 2});
	run(e, HE90Op::kWizImageOps, 136, {1, 1, 60});
	run(e, HE90Op::kWizImageOps, 255);
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 8; x++)
			EXPECT_EQ(e->_wiz->getWizPixelColor(1, 0, x, y, 0), x <= 3 && y <= 2 ? 60 : 50) << x << "," << y;
}

// ---- image queries ----

struct QueryCase {
	const char *name;
	int he90, he100; // -1: none in that table
	std::vector<int> pushes;
	const char *text;
	int expected;
};

// Worked answers: raw pixel (2, 3) is 10 * 3 + 2 + 1 = 33, state 1 of image 2 is 5 wide and 3
// high, and column 0 of its state 0 holds the transparent colour, so that pixel counts as not
// drawn.
TEST_F(HEWizOps, ImageQueriesAnswerFromTheImage) {
	const std::vector<QueryCase> cases = {
	    {"spot x", 30, 85, {1, 0}, nullptr, 3},
	    {"spot y", 31, 86, {1, 0}, nullptr, 4},
	    {"spot of an image without one", 30, 85, {2, 1}, nullptr, 0},
	    {"width", 32, 84, {2, 1}, nullptr, 5},
	    {"height", 33, 39, {2, 1}, nullptr, 3},
	    {"states", 36, 26, {2}, nullptr, 2},
	    {"pixel drawn", 45, 33, {2, 0, 3, 1}, nullptr, 1},
	    {"pixel transparent", 45, 33, {2, 0, 0, 1}, nullptr, 0},
	    {"pixel colour raw", 66, 20, {1, 0, 2, 3}, nullptr, 33},
	    {"pixel colour RLE", 66, 20, {2, 0, 3, 0}, nullptr, 7},
	    {"image data: compression", -1, 54, {2, 1, 0}, nullptr, 1},
	    {"image data: has RGBS", -1, 54, {1, 0, 1}, nullptr, 1},
	    {"two values", 139, -1, {4, 5}, nullptr, 0},
	    {"font query", 141, 131, {4, 5}, "text", 0},
	};
	// HE 9.9 runs the HE 9.0 table and reads raw pixels back.
	for (int he : {99, 100}) {
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		for (const QueryCase &c : cases) {
			const int sub = he == 100 ? c.he100 : c.he90;
			// A sub-operation that the current table does not have is skipped, as an unknown byte
			// would end the process.
			if (sub < 0)
				continue;
			SCOPED_TRACE(std::string(c.name) + (he == 100 ? " (HE 10.0)" : " (HE 9.0)"));
			// The first operand is pushed alone so that a text can go between it and the rest. A
			// case therefore needs at least one operand.
			pushAll(e, {c.pushes.begin()[0]});
			std::vector<int> rest(c.pushes.begin() + 1, c.pushes.end());
			if (c.text) {
				// value, text, value: the first value is popped last
				pushText(e, c.text);
			}
			for (int v : rest)
				e->push(v);
			feed(e, std::string(1, (char)sub));
			e->executeOpcode((byte)he90OpcodeByte(HE90Op::kGetWizData, he == 100));
			// Besides the value, this checks that the query left nothing but its answer on the
			// stack.
			EXPECT_EQ(popResult(e), c.expected);
		}
	}
}

TEST_F(HEWizOps, HistogramCountsTheWholeImageOrTheInsideOfARectangle) {
	ScummEngine_v90he *e = start(90);
	ASSERT_TRUE(e);
	auto histogram = [&](std::initializer_list<int> rect) {
		// Pushes image 1 and state 0 below the four edges. The handler is then called directly,
		// which fits the HE 9.0 game started here.
		pushAll(e, {1, 0});
		pushAll(e, rect);
		feed(e, std::string(1, (char)130));
		e->o90_getWizData();
		// The result is the number of a new array, so zero would mean that none was made. The
		// counts are then read through variable 0.
		EXPECT_NE(popResult(e), 0);
		// The array stays in variable 0.
		std::vector<int> counts;
		for (int c = 0; c < 256; c++)
			counts.push_back(e->readArray(0, 0, c));
		return counts;
	};
	// Four edges of -1 ask for the whole image. It has 8 x 6 = 48 pixels, and since no colour
	// repeats, colours 1 and 58 count once.
	std::vector<int> whole = histogram({-1, -1, -1, -1});
	int total = 0;
	for (int v : whole)
		total += v;
	EXPECT_EQ(total, 48);
	EXPECT_EQ(whole[1], 1);
	EXPECT_EQ(whole[58], 1);
	// Partly outside: only the pixels of columns 6, 7 and rows 4, 5 count.
	std::vector<int> part = histogram({6, 4, 20, 20});
	total = 0;
	for (int v : part)
		total += v;
	EXPECT_EQ(total, 4);
	// Of the rectangle, the pixels 47, 48, 57 and 58 lie inside the image. 47 is the corner at (6,
	// 4): 10 * 4 + 6 + 1.
	EXPECT_EQ(part[47], 1);
	EXPECT_EQ(part[58], 1);
	EXPECT_EQ(part[1], 0);
}

// ---- screen flood fill ----

TEST_F(HEWizOps, FloodFillRequestFillsTheScreenAreaInsideItsBox) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		// A wall of colour 3 at column 20 splits the screen's flat colour.
		const byte flat = frontPixel(e, 5, 5);
		// The wall runs the full height of the screen, so the fill cannot go round its end.
		for (int y = 0; y < vs.h; y++)
			*vs.getPixels(20, y) = 3;
		const bool h = he == 100;
		run(e, HE90Op::kFloodFill, h ? 0 : 57);
		// Starting a fill sets the box to the whole screen. The right and bottom are the last
		// column and row, 639 and 479, not the size.
		EXPECT_EQ(edges(e->_floodFillState.box), (std::vector<int>{0, 0, 639, 479}));
		run(e, HE90Op::kFloodFill, h ? 6 : 65, {5, 5});
		run(e, HE90Op::kFloodFill, h ? 18 : 67, {0, 0, 100, 10});
		// Without the 0x8000 bit the colour goes to the front buffer, which is why the checks
		// below read front pixels.
		run(e, HE90Op::kFloodFill, h ? 20 : 66, {77});
		run(e, HE90Op::kFloodFill, h ? 67 : 54, {1234});
		EXPECT_EQ(e->_floodFillState.values[3], 1234);
		run(e, HE90Op::kFloodFill, h ? 92 : 255);
		EXPECT_EQ(frontPixel(e, 0, 0), 77);
		// (19, 10) is both the last column before the wall and the last row of the box, so the
		// box's bottom row is filled too.
		EXPECT_EQ(frontPixel(e, 19, 10), 77);
		EXPECT_EQ(frontPixel(e, 19, 11), flat); // below the box
		EXPECT_EQ(frontPixel(e, 21, 5), flat);  // past the wall
		EXPECT_EQ(frontPixel(e, 20, 5), 3);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

// ---- palette slots ----

TEST_F(HEWizOps, PaletteEditsWorkOnTheChosenSlotInBothTables) {
	for (int he : {99, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		const bool h = he == 100;
		run(e, HE90Op::kPaletteOps, h ? 0 : 57, {2});
		EXPECT_EQ(e->_hePaletteNum, 2);
		// The first two operands are a range with both ends counted, here colours 10, 11 and 12;
		// the colour follows as red, green and blue.
		run(e, HE90Op::kPaletteOps, h ? 20 : 66, {10, 12, 1, 2, 3});
		for (int c = 10; c <= 12; c++)
			EXPECT_EQ(std::vector<int>(palette(e, 2) + 3 * c, palette(e, 2) + 3 * c + 3),
			          (std::vector<int>{1, 2, 3}));
		EXPECT_NE(palette(e, 2)[3 * 13], 1);
		// Colours 20..21 copied from slot 1's colour 12.
		std::memset((byte *)palette(e, 1) + 3 * 12, 44, 3);
		run(e, HE90Op::kPaletteOps, h ? 81 : 70, {20, 21, 12});
		EXPECT_EQ(palette(e, 2)[3 * 21], 44);
		// The remap byte of the target colour becomes 12, the slot 1 colour it was copied from.
		EXPECT_EQ(palette(e, 2)[768 + 21], 12);
		// From the image's RGBS: colour i is (i, i / 2, 0).
		run(e, HE90Op::kPaletteOps, h ? 40 : 63, {1, 0});
		EXPECT_EQ(palette(e, 2)[3 * 100 + 1], 50);
		// Slot 3 copied from slot 2, then slot 3 restored from slot 1.
		run(e, HE90Op::kPaletteOps, h ? 0 : 57, {3});
		run(e, HE90Op::kPaletteOps, h ? 57 : 86, {2});
		// Comparing all 1024 bytes covers the remap bytes as well as the colours.
		EXPECT_EQ(std::memcmp(palette(e, 3), palette(e, 2), 1024), 0);
		run(e, HE90Op::kPaletteOps, h ? 53 : 217);
		EXPECT_EQ(std::memcmp(palette(e, 3), palette(e, 1), 1024), 0);
		run(e, HE90Op::kPaletteOps, h ? 92 : 255);
		// The end deselects the slot, so later edits need a new start before they change anything.
		EXPECT_EQ(e->_hePaletteNum, 0);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(HEWizOps, PaletteEditsWithoutASlotChangeNothingAndTakeTheirOperands) {
	ScummEngine_v90he *e = start(99);
	ASSERT_TRUE(e);
	// The copy covers block 0 and the three slots. A handler that took slot number 0 literally
	// would write into block 0, and that would show.
	std::vector<byte> before(palette(e, 0), palette(e, 0) + 4 * 1024);
	e->_hePaletteNum = 0;
	const struct {
		int sub;
		std::vector<int> pushes;
	} edits[] = {{63, {1, 0}}, {66, {0, 255, 1, 2, 3}}, {70, {0, 255, 3}}, {76, {5}},
	             {86, {2}},    {175, {1, 0}},          {217, {}}};
	for (const auto &c : edits) {
		SCOPED_TRACE(c.sub);
		// The marker beneath shows that an ignored edit still takes its own operands and no more.
		pushAll(e, {555});
		for (int v : c.pushes)
			e->push(v);
		feed(e, std::string(1, (char)c.sub));
		e->o90_paletteOps();
		EXPECT_EQ(popResult(e), 555);
	}
	EXPECT_EQ(std::vector<byte>(palette(e, 0), palette(e, 0) + 4 * 1024), before);
}

TEST_F(HEWizOps, APaletteRangeAsLongAsTheScriptWantsEndsAfterEveryColour) {
	ScummEngine_v90he *e = start(99);
	ASSERT_TRUE(e);
	run(e, HE90Op::kPaletteOps, 57, {2});
	// The colour is taken as a byte: each of the 256 is written, and the loop ends.
	run(e, HE90Op::kPaletteOps, 66, {-5, 0x7FFFFFFF, 9, 8, 7});
	for (int c = 0; c < 256; c++)
		ASSERT_EQ(palette(e, 2)[3 * c], 9) << c;
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(HEWizOps, PaletteQueriesReadTheSlots) {
	for (int he : {99, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		const bool h = he == 100;
		byte *s1 = (byte *)palette(e, 1);
		byte *s2 = (byte *)palette(e, 2);
		// Clears the 768 colour bytes and leaves the remap bytes, so every colour not set below is
		// black.
		std::memset(s1, 0, 768);
		std::memset(s2, 0, 768);
		// Colour 40 becomes (200, 100, 7). From (190, 100, 0) its squared distance is 10 * 10 + 7
		// * 7 = 149, against 46100 for black, so the search in 30..50 finds it.
		s2[3 * 40] = 200;
		s2[3 * 40 + 1] = 100;
		s2[3 * 40 + 2] = 7;
		s2[768 + 40] = 41;
		s1[3 * 12] = 255; // nearest to red 255, green 0 in 10..245
		// Colour 8 is an exact match for (255, 0, 0), while colour 12 is off by 66 in blue. An
		// answer of 12 therefore proves that the search keeps to its range.
		s1[3 * 8] = 255;  // outside the searched entries
		s1[3 * 12 + 2] = 66;
		const struct {
			const char *name;
			int sub90, sub100;
			std::vector<int> pushes;
			int expected;
		} cases[] = {
		    {"nearest in a slot", 45, 33, {190, 100, 0, 2, 30, 50}, 40},
		    {"component", 52, 73, {2, 40, 1}, 100},
		    {"component wraps by 3", 52, 73, {2, 40, 5}, 7},
		    {"remap colour", 66, 20, {2, 40}, 41},
		    {"component of slot 1", 132, 13, {12, 2}, 66},
		    {"nearest of slot 1, clamped", 217, 53, {300, -4, 0}, 12},
		    // Unclamped, these would overflow the squared distance.
		    {"nearest of slot 1, far outside", 217, 53, {100000, -100000, 0}, 12},
		};
		for (const auto &c : cases) {
			// The component operand is reduced modulo 3, so 5 means 2, which is blue: 7 for colour
			// 40.
			SCOPED_TRACE(c.name);
			for (int v : c.pushes)
				e->push(v);
			feed(e, std::string(1, (char)(h ? c.sub100 : c.sub90)));
			e->executeOpcode((byte)he90OpcodeByte(HE90Op::kGetPaletteData, h));
			EXPECT_EQ(popResult(e), c.expected);
		}
	}
}

// ---- video and font requests ----

TEST_F(HEWizOps, VideoRequestsAreKeptAndQueriesAnswerMinusOne) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		const bool h = he == 100;
		Scumm::ScummEngine_v90he::VideoRequest &v = e->_videoRequest;
		run(e, HE90Op::kVideoOps, h ? 0 : 57, {12});
		EXPECT_EQ(v.number, 12);
		run(e, HE90Op::kVideoOps, h ? 47 : 49, {}, "intro.smk");
		EXPECT_STREQ(v.fileName, "intro.smk");
		// The status is the sub-operation byte itself, so the same request leaves 49 in one table
		// and 47 in the other.
		EXPECT_EQ(v.status, h ? 47 : 49);
		run(e, HE90Op::kVideoOps, h ? 92 : 255);
		// A file request that gave no flags gets 4 at its end.
		EXPECT_EQ(v.flags, 4);
		// With flags given, the end keeps them.
		run(e, HE90Op::kVideoOps, h ? 0 : 57, {1});
		EXPECT_STREQ(v.fileName, "");
		v.flags = 0;
		run(e, HE90Op::kVideoOps, h ? 67 : 54, {8});
		run(e, HE90Op::kVideoOps, h ? 40 : 63, {3});
		EXPECT_EQ(v.image, 3);
		// The script gave 8, and naming an image adds 2, which makes 10.
		EXPECT_EQ(v.flags, 10);
		run(e, HE90Op::kVideoOps, h ? 92 : 255);
		EXPECT_EQ(v.flags, 10);
		// A status other than the file's leaves the flags alone.
		v.flags = 0;
		run(e, HE90Op::kVideoOps, h ? 19 : 165);
		EXPECT_EQ(v.status, h ? 19 : 165);
		run(e, HE90Op::kVideoOps, h ? 92 : 255);
		EXPECT_EQ(v.flags, 0);
		EXPECT_EQ(e->_scummStackPos, 0);

		// These queries take one operand: the 6 is popped, -1 is pushed and the 5 beneath must
		// remain. The query after the loop takes two.
		const std::vector<int> one = h ? std::vector<int>{26, 39, 40, 73, 84} : std::vector<int>{32, 33, 36, 52, 63};
		for (int sub : one) {
			pushAll(e, {5, 6});
			feed(e, std::string(1, (char)sub));
			e->executeOpcode((byte)he90OpcodeByte(HE90Op::kGetVideoData, h));
			EXPECT_EQ(e->pop(), -1) << sub;
			EXPECT_EQ(popResult(e), 5) << sub;
		}
		pushAll(e, {5, 6, 7});
		feed(e, std::string(1, (char)(h ? 54 : 139)));
		e->executeOpcode((byte)he90OpcodeByte(HE90Op::kGetVideoData, h));
		EXPECT_EQ(e->pop(), -1);
		EXPECT_EQ(popResult(e), 5);
	}
}

TEST_F(HEWizOps, FontRequestsAnswerAsTheGamesExpect) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he);
		ASSERT_TRUE(e);
		// The same bytes serve both tables in this opcode, so neither loop chooses by version.
		for (int sub : {0, 57}) {
			run(e, HE90Op::kFontUnk, sub);
			EXPECT_EQ(popResult(e), 1);
		}
		for (int sub : {42, 60}) {
			SCOPED_TRACE(sub);
			// k = 2 pops the font's name.
			pushText(e, "Arial");
			e->push(2);
			feed(e, std::string(1, (char)sub));
			e->executeOpcode((byte)he90OpcodeByte(HE90Op::kFontUnk, he == 100));
			EXPECT_EQ(popResult(e), -1);
			EXPECT_EQ(e->_stringStackLength, 1);

			// With k = 1 the 9 is taken too, and the answer is the number of a new array, which
			// variable 0 also leads to.
			run(e, HE90Op::kFontUnk, sub, {9, 1});
			const int id = popResult(e);
			EXPECT_NE(id, 0);
			Scumm::ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(0);
			ASSERT_TRUE(ah);
			EXPECT_EQ(ah->type(), Scumm::ScummEngine_v72he::kArrayTypeString);
			// Both bounds are counted, so a difference of 0 means one element. That element is the
			// terminating zero, which makes it an empty string.
			EXPECT_EQ(ah->dim1end() - ah->dim1start(), 0);
			EXPECT_EQ(e->readArray(0, 0, 0), 0);

			// Any other k: one value shorter, nothing pushed.
			run(e, HE90Op::kFontUnk, sub, {4, 3});
			EXPECT_EQ(popResult(e), 4);
		}
	}
}

// ---- unknown sub-operations ----

TEST_F(HEWizOps, UnknownSubOperationsStopTheGameNamingTheHandler) {
	// The number in a message is not always the fed byte, since some handlers subtract a base
	// first. In HE 9.0, byte 45 gives -1 for the image opcode; in HE 10.0, byte 139 gives 119 for
	// the image query. The font opcode reports the o90 name in both tables.
	const struct {
		HE90Op op;
		int he, sub;
		const char *message;
	} cases[] = {
	    {HE90Op::kWizImageOps, 90, 45, "o90_wizImageOps: unhandled case -1"},
	    {HE90Op::kWizImageOps, 100, 1, "o100_wizImageOps: Unknown case 1"},
	    {HE90Op::kGetWizData, 90, 29, "o90_getWizData: Unknown case -1"},
	    {HE90Op::kGetWizData, 100, 21, "o100_getWizData: Unknown case 1"},
	    {HE90Op::kGetWizData, 100, 139, "o100_getWizData: Unknown case 119"},
	    {HE90Op::kFloodFill, 90, 55, "o90_floodFill: Unknown case 1"},
	    {HE90Op::kFloodFill, 100, 1, "o100_floodFill: Unknown case 1"},
	    {HE90Op::kPaletteOps, 99, 58, "o90_paletteOps: Unknown case 1"},
	    {HE90Op::kPaletteOps, 100, 1, "o100_paletteOps: Unknown case 1"},
	    {HE90Op::kGetPaletteData, 99, 46, "o90_getPaletteData: Unknown case 1"},
	    {HE90Op::kGetPaletteData, 100, 1, "o100_getPaletteData: Unknown case 1"},
	    {HE90Op::kVideoOps, 90, 50, "o90_videoOps: unhandled case 1"},
	    {HE90Op::kVideoOps, 100, 1, "o100_videoOps: unhandled case 1"},
	    {HE90Op::kGetVideoData, 90, 34, "o90_getVideoData: unhandled case 2"},
	    {HE90Op::kGetVideoData, 100, 27, "o100_getVideoData: unhandled case 1"},
	    {HE90Op::kFontUnk, 90, 1, "o90_fontUnk: Unknown case 1"},
	    {HE90Op::kFontUnk, 100, 1, "o90_fontUnk: Unknown case 1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		ScummEngine_v90he *e = start(c.he);
		ASSERT_TRUE(e);
		// Spare operands, so that the process ends on the unknown byte and not on an empty stack.
		pushAll(e, {1, 2, 3, 4, 5, 6});
		feed(e, std::string(1, (char)c.sub));
		// The opcode runs in a child process, so its fatal exit does not end the test run. The
		// message is matched against what the child wrote to the error output.
		EXPECT_DEATH(e->executeOpcode((byte)he90OpcodeByte(c.op, c.he == 100)), c.message);
	}
}

// ---- built games ----

// The HE 9.0 script: an image request built field by field and drawn, a flood fill of the
// screen, an image query kept in a variable; the HE 10.0 script does the same with its bytes.
std::string drawingScript(bool he100) {
	// The order matters: both images are drawn before the fill, so the fill flows around their
	// pixels and through transparent ones. The width query comes last and keeps its answer in
	// variable 200.
	HE90Script s(he100);
	const int start = he100 ? 0 : 57, pos = he100 ? 6 : 65, state = he100 ? 73 : 52, draw = he100 ? 29 : 48,
	          go = he100 ? 92 : 255, clip = he100 ? 18 : 67;
	s.push({2}).op(HE90Op::kWizImageOps, start);
	s.push({200, 100}).op(HE90Op::kWizImageOps, pos);
	s.push({0}).op(HE90Op::kWizImageOps, state);
	// Image 2 is 4 rows high from row 100, and the box ends at row 101, so its rows 102 and 103
	// are cut off.
	s.push({0, 0, 639, 101}).op(HE90Op::kWizImageOps, clip);
	s.op(HE90Op::kWizImageOps, draw).op(HE90Op::kWizImageOps, go);
	// A new start clears the flag of the clip box. Otherwise image 1, drawn at row 300, would lie
	// outside it.
	s.push({1}).op(HE90Op::kWizImageOps, start);
	s.push({400, 300}).op(HE90Op::kWizImageOps, pos);
	s.op(HE90Op::kWizImageOps, draw).op(HE90Op::kWizImageOps, go);
	s.op(HE90Op::kFloodFill, he100 ? 0 : 57);
	// The seed is well away from both images, on the flat background.
	s.push({600, 10}).op(HE90Op::kFloodFill, he100 ? 6 : 65);
	// The back-buffer bit as a 16-bit push: the sign extension keeps it.
	s.push({(int16_t)(0x8000 | 88)}).op(HE90Op::kFloodFill, he100 ? 20 : 66);
	s.op(HE90Op::kFloodFill, he100 ? 92 : 255);
	s.push({2, 1}).op(HE90Op::kGetWizData, he100 ? 84 : 32).setVar(200);
	return s.stop().code();
}

TEST_F(HEWizOps, BuiltGamesDrawAndFillThroughTheirScripts) {
	for (int he : {90, 100}) {
		SCOPED_TRACE(he);
		ScummEngine_v90he *e = start(he, {{3, drawingScript(he == 100)}});
		ASSERT_TRUE(e);
		e->_fullRedraw = false;
		// The background must be 0, a colour neither image holds, so that the fill takes the
		// background and stops at drawn pixels.
		ASSERT_EQ(backPixel(e, 0, 0), 0);
		e->runScript(3, false, false, nullptr);
		EXPECT_FALSE(e->isScriptRunning(3));
		// Image 2's drawn columns 202..203 down to the clip box; its transparent ones skipped.
		EXPECT_EQ(backPixel(e, 201, 100), 88);
		EXPECT_EQ(backPixel(e, 202, 100), 7);
		EXPECT_EQ(backPixel(e, 203, 100), 7);
		// Row 103 belongs to the image but lies below its clip box, so the fill took it as
		// background.
		EXPECT_EQ(backPixel(e, 202, 103), 88);
		// Image 1 whole at (400, 300).
		EXPECT_EQ(backPixel(e, 400, 300), 1);
		EXPECT_EQ(backPixel(e, 407, 305), 58);
		// The back-buffer fill covered the rest of the flat screen and was shown.
		EXPECT_EQ(backPixel(e, 600, 10), 88);
		EXPECT_EQ(frontPixel(e, 0, 0), 88);
		EXPECT_EQ(backPixel(e, 401, 300), 2);
		// The width of image 2's state 1, stored by the script's last query.
		EXPECT_EQ(e->readVar(200), 5);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

// The HE 9.9 script: a palette slot filled from an image, one colour changed, and a query.
TEST_F(HEWizOps, BuiltGameEditsAPaletteSlotThroughItsScript) {
	// HE 9.9 uses the HE 9.0 table, hence false.
	HE90Script s(false);
	s.push({3}).op(HE90Op::kPaletteOps, 57);
	s.push({1, 0}).op(HE90Op::kPaletteOps, 63);
	// A range of 5 to 5 changes a single colour. It has to come after the load from the image,
	// which would overwrite it.
	s.push({5, 5, 11, 22, 33}).op(HE90Op::kPaletteOps, 66);
	s.op(HE90Op::kPaletteOps, 255);
	// The queries name their slot themselves, so they work after the end has deselected it.
	// Component 2 of colour 5 is the blue just set, 33.
	s.push({3, 5, 2}).op(HE90Op::kGetPaletteData, 52).setVar(200);
	s.push({3, 120, 1}).op(HE90Op::kGetPaletteData, 52).setVar(201);
	ScummEngine_v90he *e = start(99, {{3, s.stop().code()}});
	ASSERT_TRUE(e);
	e->runScript(3, false, false, nullptr);
	EXPECT_EQ(e->readVar(200), 33);
	// Colour 120 was not edited and still has the image's green, 120 / 2 = 60.
	EXPECT_EQ(e->readVar(201), 60);
	EXPECT_EQ(e->_hePaletteNum, 0);
}

} // End of namespace he_wiz_ops_test
} // End of namespace ScummTest
