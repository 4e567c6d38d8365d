// Version 7 text verbs drawn frame after frame, as the main loop draws them again each frame:
// what each frame queues for the blast texts, the verbs' rectangles and the tag left for the
// speech, pinned by a digest. The same names again, names replaced in their slots, a number
// that changes inside a name, tagged names with and without a translation, a charset that
// changes, a full queue and a nested name.
#include "scumm/charset.h"
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm/verbs.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace ScummTest {
namespace verb_text_test {

using namespace ScummTestData;

std::map<int, CharGlyph> glyphs(int widen) {
	std::map<int, CharGlyph> out;
	for (int c = 32; c < 128; c++) {
		CharGlyph g;
		g.width = 3 + c % 4 + widen;
		g.height = 5 + c % 3 + widen;
		for (int y = 0; y < g.height; y++)
			for (int x = 0; x < g.width; x++)
				g.pixels.push_back((uint8_t)((x + y + c) % 4));
		out[c] = g;
	}
	return out;
}

struct Digest {
	uint64_t h = 1469598103934665603ull;
	void add(const void *data, size_t n) {
		const byte *p = (const byte *)data;
		for (size_t i = 0; i < n; i++)
			h = (h ^ p[i]) * 1099511628211ull;
	}
	void add(int v) { add(&v, sizeof(v)); }
};

// A new name in the slot's resource, as the scripts give one.
void rename(Scumm::ScummEngine *e, int slot, const std::string &name) {
	byte *p = e->res.createResource(Scumm::rtVerb, slot, (uint32)name.size() + 1);
	memcpy(p, name.c_str(), name.size() + 1);
}

// A shown text verb in slot at (x, y) with its name's bytes.
void setVerb(Scumm::ScummEngine *e, int slot, int x, int y, const std::string &name, byte charset = 1) {
	Scumm::VerbSlot &vs = e->_verbs[slot];
	vs = Scumm::VerbSlot();
	vs.verbid = (uint16)(10 + slot);
	vs.curRect.left = (int16)x;
	vs.curRect.top = (int16)y;
	vs.oldRect.left = -1;
	vs.color = 5;
	vs.hicolor = 14;
	vs.dimcolor = 8;
	vs.charset_nr = charset;
	vs.curmode = 1;
	rename(e, slot, name);
}

// A name that shows variable var: "Coins: " then the number.
std::string withNumber(int var) {
	std::string s = "Coins: \xFF\x04";
	s += (char)(var & 0xFF);
	s += (char)(var >> 8);
	return s;
}

// What a case does before frame f's verbs are drawn: the verbs it sets up (frame 0) and what
// it changes.
typedef std::function<void(Scumm::ScummEngine_v7 *, int)> FrameSetup;

struct VerbCase {
	const char *name;
	int frames;
	FrameSetup setup;
	uint64_t digest;
};

void PrintTo(const VerbCase &c, std::ostream *os) {
	*os << c.name;
}

const VerbCase kCases[] = {
    {"the_same_names_again", 6,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0) {
		     setVerb(e, 1, 10, 170, "Walk to");
		     setVerb(e, 2, 80, 170, "Look at");
		     setVerb(e, 3, 150, 180, "Pick up");
	     }
     },
     0xfe7194106f3024c7ull},
    {"names_replaced_in_their_slots", 8,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0) {
		     setVerb(e, 1, 10, 170, "Open");
		     setVerb(e, 2, 80, 170, "Close");
	     }
	     // The same length again, where the old block may be given back; longer; empty.
	     const char *names[] = {"Open", "Shut", "Shut", "Unlock it", "", "Push", "Push", "Pull"};
	     if (f > 0)
		     rename(e, 1 + f % 2, names[f]);
     },
     0x7fefa1eb8e06b936ull},
    {"a_name_rewritten_where_it_lies", 5,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0)
		     setVerb(e, 1, 10, 170, "Open");
	     // As when the allocator gives the freed name's place to the new one.
	     if (f == 2 || f == 3) {
		     memcpy(e->getResourceAddress(Scumm::rtVerb, 1), f == 2 ? "Shut" : "Lock", 4);
		     e->res.createResource(Scumm::rtTemp, 1, 16);
		     e->res.nukeResource(Scumm::rtTemp, 1);
	     }
     },
     0xc849e58d2bc0ec33ull},
    {"a_number_that_changes", 6,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0)
		     setVerb(e, 1, 10, 170, withNumber(300));
	     const int counts[] = {0, 0, 7, 7, 1234, -5};
	     e->writeVar(300, counts[f]);
     },
     0x52fd35b0d29f8645ull},
    {"a_verb_named_in_a_verb", 6,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0) {
		     setVerb(e, 1, 10, 170, "Give");
		     setVerb(e, 2, 10, 185, std::string("Then \xFF\x05", 7) + (char)44 + (char)1);
		     e->writeVar(300, 11);
	     }
	     if (f == 3)
		     rename(e, 1, "Take");
	     if (f == 4)
		     e->writeVar(300, 0);
     },
     0xb5b6e0eca2512b27ull},
    {"tagged_names", 6,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0) {
		     setVerb(e, 1, 10, 170, "/VERBS.001/Open");
		     setVerb(e, 2, 80, 170, "/VERBS.002/Close");
		     setVerb(e, 3, 150, 170, "/NOWHERE.004/Kept");
		     setVerb(e, 4, 200, 180, "pit");
		     // Its translation is tagged in turn: the tag left is the inner one.
		     setVerb(e, 5, 250, 180, "/VERBS.003/Inward");
	     }
	     // A talk line's tag in between: each frame's last verb decides what is left.
	     if (f == 3)
		     e->translateText((const byte *)"/TALK.009/Hello", e->_charsetBuffer, 64);
     },
     0xdc018bdfdeb9f197ull},
    {"a_charset_that_changes", 6,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0)
		     setVerb(e, 1, 10, 170, "Charset");
	     e->_verbs[1].charset_nr = (byte)(f % 3 == 2 ? 2 : 1);
	     e->_verbs[1].curmode = (byte)(f == 4 ? 2 : 1);
     },
     0x7be72154bfec845cull},
    {"a_charset_replaced", 7,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0) {
		     setVerb(e, 1, 10, 170, "Measured");
		     e->_charset->setCurID(2);
	     }
	     // Charset 1 takes charset 2's glyphs, then is dropped and loaded again.
	     if (f == 2) {
		     const uint32 size = e->getResourceSize(Scumm::rtCharset, 2);
		     std::string copy((const char *)e->getResourceAddress(Scumm::rtCharset, 2), size);
		     e->res.nukeResource(Scumm::rtCharset, 1);
		     memcpy(e->res.createResource(Scumm::rtCharset, 1, size), copy.data(), size);
	     }
	     if (f == 4)
		     e->res.nukeResource(Scumm::rtCharset, 1);
	     if (f == 6)
		     e->loadCharset(1);
     },
     0x9d080c339f81ab26ull},
    {"a_full_queue", 5,
     [](Scumm::ScummEngine_v7 *e, int f) {
	     if (f == 0)
		     setVerb(e, 1, 10, 170, "/VERBS.001/Open");
	     if (f == 1 || f == 2)
		     while (e->_blastTextQueuePos < Scumm::ScummEngine_v6::kBlastTextQueueSize)
			     e->enqueueText((const byte *)"filler", 0, 0, 1, 1, false);
     },
     0xd676dcef137e96fdull},
};

class VerbTexts : public ScummFixture, public testing::WithParamInterface<VerbCase> {
protected:
	Scumm::ScummEngine_v7 *start() {
		_game->writeFile("language.bnd",
		                 "@VERBS\r\n1/Opened\r\n2/Closed %___\r\n3//INNER.001/Inner\r\n@NEW\r\n10/a deep pit\r\n");
		Game game(7);
		game.addRoom(1, 1, roomHeader(7, 320, 200) +
		                       roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, 200, 8, 3), 28)), 1));
		game.addResource(kCharsetResource, 1, 1, charBlock(2, 9, 128, glyphs(0), {40, 41, 42}));
		game.addResource(kCharsetResource, 2, 1, charBlock(2, 12, 128, glyphs(2), {50, 51, 52}));
		Scumm::ScummEngine *e = startBuilt(game, "dig");
		withoutConsole(e);
		e->startScene(1);
		e->loadCharset(1);
		e->loadCharset(2);
		return static_cast<Scumm::ScummEngine_v7 *>(e);
	}
};

TEST_P(VerbTexts, EveryFrameIsAsPinned) {
	const VerbCase &c = GetParam();
	Scumm::ScummEngine_v7 *e = start();
	ASSERT_NE(e, nullptr);
	ASSERT_TRUE(e->_existLanguageFile);
	Digest d;
	int queued = 0;
	for (int f = 0; f < c.frames; f++) {
		e->_blastTextQueuePos = 0;
		c.setup(e, f);
		const int from = e->_blastTextQueuePos;
		e->redrawVerbs();
		for (int i = from; i < e->_blastTextQueuePos; i++) {
			const Scumm::ScummEngine_v6::BlastText &bt = e->_blastTextQueue[i];
			d.add(bt.text, strnlen((const char *)bt.text, sizeof(bt.text)) + 1);
			const int fields[] = {bt.xpos, bt.ypos, bt.color, bt.charset, bt.center};
			d.add(fields, sizeof(fields));
			queued++;
		}
		d.add(e->_blastTextQueuePos);
		for (int slot = 1; slot < e->_numVerbs; slot++) {
			const Scumm::VerbSlot &vs = e->_verbs[slot];
			const int rects[] = {vs.curRect.left, vs.curRect.top, vs.curRect.right, vs.curRect.bottom,
			                     vs.oldRect.left, vs.oldRect.top, vs.oldRect.right, vs.oldRect.bottom};
			d.add(rects, sizeof(rects));
		}
		d.add(e->_lastStringTag, sizeof(e->_lastStringTag));
		d.add(e->_charset->getCurID());
	}
	EXPECT_GT(queued, 0) << "no verb was drawn";
	EXPECT_EQ(d.h, c.digest) << std::hex << "0x" << d.h;
}

INSTANTIATE_TEST_SUITE_P(Frames, VerbTexts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VerbCase> &info) { return std::string(info.param.name); });

} // namespace verb_text_test
} // namespace ScummTest
