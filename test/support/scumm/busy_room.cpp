// The busy room's game: its costumes, music, scripts and room.
#include "support/scumm/busy_room.h"

#include "support/scumm/akos.h"
#include "support/scumm/blocks.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/digital.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/sounds.h"

#include <map>

namespace ScummTestData {
namespace BusyRoom {

const Flavour kFlavours[2] = {{6, "tentacle", 1, 3, 144, 150, 12}, {7, "dig", 111, 13, 200, 180, 13}};

int startX(int a) {
	return 20 + 22 * a;
}

int startY(int a) {
	return 70 + (a % 4) * 20;
}

namespace {

// 24 x 48 of 15 colours with holes at its sides and across it, its colour changing at every
// pixel; or the figure.
Picture actorPicture(bool figures) {
	if (figures)
		return figurePicture(16);
	Picture p(24, 48);
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 24; x++)
			p.at(x, y) = (uint8_t)((x < 4 || x > 19 || (y / 6) % 4 == 3) ? 0 : 1 + (x + y) % 15);
	return p;
}

// The picture in a classic costume, in every direction and frame.
std::string classicFigure(const Picture &pic) {
	CostumePicture p;
	p.width = pic.width;
	p.height = pic.height;
	p.relX = -pic.width / 2;
	p.relY = -pic.height;
	p.pixels = pic.pixels;
	return oneFigureCostume(p);
}

// The picture in an AKOS costume, one looping limb for every animation.
std::string akosFigure(const Picture &pic) {
	AkosCostume c;
	c.codec = 1;
	for (int i = 0; i < 16; i++)
		c.palette.push_back((uint8_t)(32 + i));
	c.pictures.push_back({pic.width, pic.height, -pic.width / 2, -pic.height, 0, 0,
	                      encodeAkosCodec1(pic.pixels, pic.width, pic.height, 4)});
	c.aksq = akosPictureCode(0);
	for (int anim = 0; anim < 28; anim++)
		c.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
	return c.build();
}

// Eighth notes on four AdLib channels for far longer than the run.
std::string adlibSong() {
	std::string instrument(30, '\0');
	const unsigned char regs[11] = {0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x00};
	for (int k = 0; k < 11; k++)
		instrument[k] = (char)regs[k];
	std::string ev;
	for (int c = 0; c < 4; c++)
		ev += imuseSysex(0, 16, adlibPartPayload(c, instrument)) + control(0, c, 7, 127);
	for (int step = 0; step < 512; step++) {
		for (int c = 0; c < 4; c++)
			ev += noteOn(0, c, 48 + 5 * c + step % 7, 100);
		for (int c = 0; c < 4; c++)
			ev += noteOff(c ? 0 : 240, c, 48 + 5 * c + step % 7);
	}
	return bigSound("SOU ", souPart("ROL ", smf(endOfTrack())) + souPart("ADL ", smf(ev + endOfTrack(0))));
}

// The Dig's music of its first state: a square wave of 16-bit mono.
std::string digMusicBundle(int seconds) {
	DigiSound s;
	const uint32_t bytes = 2 * 22050 * (uint32_t)seconds;
	s.regions.push_back({0, bytes});
	s.samples = be16Samples(squareWaveSamples(bytes / 2, 100, 6000));
	return plainBundle({{"ASTERO~4.IMU", imusSound(s), {1}}});
}

std::string bootScript(const Flavour &f) {
	V6Script s;
	s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146).push(1).ins("o6_cursorCommand", 156);
	const char *names[] = {"Walk to", "Look at", "Pick up", "Open", "Close", "Talk to"};
	for (int v = 0; v < 6; v++)
		s.push(20 + v).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(5 + v).ins("o6_verbOps", 126)
		    .push(10 + 52 * v).push(f.verbY).ins("o6_verbOps", 128).ins("o6_verbOps", 125).text(names[v])
		    .ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.push(1).setVar(f.egoVar);
	for (int a = 1; a <= f.actors; a++)
		s.push(a).ins("o6_actorOps", 197).push(1).ins("o6_actorOps", 76);
	s.push(1).ins("o6_loadRoom");
	for (int a = 1; a <= f.actors; a++)
		s.push(a).push(startX(a)).push(startY(a)).push(1).ins("o6_putActorAtXY");
	s.ins("o6_createBoxMatrix");
	if (f.version == 6)
		s.push(1).ins("o6_startMusic");
	else
		s.pushList({0x1000, 1150}).ins("o6_soundKludge");
	s.push(0).push(2).pushList({}).ins("o6_startScript");
	s.ins("o6_stopObjectCode");
	return s.code();
}

// Every frame: each actor that stands walks somewhere else in the room, and actor 2 talks
// again when its line has ended; with changingLines, a short line and a long one by turns.
std::string tickerScript(const Flavour &f, bool changingLines) {
	V6Script s;
	s.label("frame").push(1).setVar(v6Local(0))
	    .label("actor")
	    .pushVar(v6Local(0)).ins("o6_getActorMoving").jump("o6_if", "next")
	    .pushVar(v6Local(0)).push(20).push(300).ins("o6_getRandomNumberRange")
	    .push(60).push(f.roomHeight - 30).ins("o6_getRandomNumberRange").ins("o6_walkActorTo")
	    .label("next")
	    .pushVar(v6Local(0)).push(1).ins("o6_add").setVar(v6Local(0))
	    .pushVar(v6Local(0)).push(f.actors + 1).ins("o6_lt").jump("o6_if", "actor")
	    .pushVar(f.haveMsgVar).jump("o6_if", "talking");
	if (changingLines)
		s.push(1).pushVar(v6Local(1)).ins("o6_sub").setVar(v6Local(1))
		    .pushVar(v6Local(1)).jump("o6_if", "long");
	s.push(2).ins("o6_talkActor").text("Over here, all of you");
	if (changingLines)
		s.jump("o6_jump", "talking").label("long").push(2).ins("o6_talkActor").text("Wait, where is everyone going? Come back here at once");
	s.label("talking")
	    .ins("o6_breakHere").jump("o6_jump", "frame");
	return s.code();
}

} // End of anonymous namespace

// A room of boxes in a 4 x 2 grid over the floor, three objects, the actors' costume, a
// charset, the music.
Files files(const Flavour &f, bool figures, int musicSeconds, bool changingLines) {
	Game game(f.version);
	const int h = f.roomHeight;
	std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0)};
	for (int i = 0; i < 8; i++)
		boxes.push_back(rectBox(80 * (i % 4), 50 + (h - 54) / 2 * (i / 4), 80 * (i % 4) + 80, 50 + (h - 54) / 2 * (i / 4 + 1)));
	for (BoxSpec &b : boxes)
		b.scale = 255;
	std::string objects, code;
	for (int i = 0; i < 3; i++) {
		ObjectSpec o;
		o.number = 40 + i;
		o.x = 40 + 96 * i;
		o.y = 16;
		o.width = 32;
		o.height = 24;
		o.name = "thing";
		o.images = {imageBlock(kBigImage, encodePicture(testPicture(32, 24, 8, (uint32_t)i), 28))};
		objects += objectImage(f.version, o);
		code += objectCode(f.version, o);
		game.objects[o.number] = GlobalObject{15, 1, 1, 0, ""};
	}
	const std::string room = roomHeader(f.version, 320, h, 3) +
	                         roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, h, 8, 5), 28)), 1) +
	                         block("BOXD", boxData(kBoxesV5, boxes)) + objects + code;
	game.addRoom(1, 1, room);
	if (f.version == 7)
		game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
	game.addResource(kScriptResource, 1, 1, scriptBlock(bootScript(f)));
	game.addResource(kScriptResource, 2, 1, scriptBlock(tickerScript(f, changingLines)));
	const Picture actor = actorPicture(figures);
	game.addResource(kCostumeResource, 1, 1, f.version == 6 ? classicFigure(actor) : akosFigure(actor));
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 128; c++)
		glyphs[c] = solidGlyph(6, 8, c == ' ' ? 0 : 1);
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 9, 128, glyphs));
	if (f.version == 6)
		game.addResource(kSoundResource, 1, 1, adlibSong());
	game.sizes.globalObjects = 100;
	game.count[kCostumeResource] = 10;
	Files out = game.files(f.gameid);
	if (f.version == 7)
		out.push_back({"digmusic.bun", digMusicBundle(musicSeconds)});
	return out;
}

} // End of namespace BusyRoom
} // End of namespace ScummTestData
