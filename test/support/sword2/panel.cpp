// Broken Sword 2 test data: the control panel and save files.
#include "support/sword2/panel.h"

#include "support/sword2/audio.h"
#include "support/sword2/game.h"
#include "support/sword2/graphics.h"

#include <algorithm>
#include <cstring>

namespace Sword2Data {

namespace {

// Builds the panel's resources, a game that can be saved, and save files as raw bytes. One image
// table drives both the frames that addControlPanel adds and the colours that panelColour reports,
// so a test can tell from a pixel which image and state was drawn. savableGame starts from
// smallGame, adds the panel and a location, then swaps new scripts into entries that are already
// there. saveFile needs no Game.
struct Image {
	uint32_t res;
	int states;
	uint16_t w, h;
};

const Image kImages[] = {
	{1996, 1, 234, 200}, {2002, 2, 24, 24},   {3405, 1, 640, 400}, {3687, 2, 53, 32},  {3315, 2, 40, 32},
	{3406, 1, 38, 27},   {256, 4, 100, 50},   {901, 2, 53, 32},    {2016, 1, 640, 400}, {2006, 2, 384, 36},
	{2007, 2, 384, 36},  {2008, 2, 384, 36},  {2009, 2, 384, 36},  {1982, 2, 17, 17},  {2067, 2, 17, 17},
	{1986, 2, 17, 17},   {1988, 2, 17, 17},
};

} // End of anonymous namespace

// The place in kImages gives each image four colours in a row, starting at 30: image 256 has index
// 6, so its states are 54 to 57, and 901 starts at 58. A fifth state would run into the next
// image's colours. A number not in the table gives 0.
uint8_t panelColour(uint32_t res, int state) {
	for (size_t i = 0; i < sizeof(kImages) / sizeof(kImages[0]); i++)
		if (kImages[i].res == res)
			return (uint8_t)(30 + 4 * i + state);
	return 0;
}

void addControlPanel(Game &g) {
	for (const Image &im : kImages) {
		std::vector<FrameSpec> frames(im.states);
		for (int s = 0; s < im.states; s++) {
			frames[s].w = im.w;
			frames[s].h = im.h;
			frames[s].colour = panelColour(im.res, s);
		}
		g.add(im.res, kAnimation, "panel image", animationPayload(frames));
	}
	std::vector<FrameSpec> glyphs(224);
	for (size_t i = 0; i < glyphs.size(); i++) {
		// Glyph 0 is for code 32, so 'W' (87) is glyph 55.
		glyphs[i].w = i + 32 == 'W' ? 2 * kPanelGlyphWidth : kPanelGlyphWidth;
		glyphs[i].h = kPanelGlyphHeight;
		glyphs[i].colour = i == 0 ? 0 : 250; // the space draws nothing
	}
	g.add(2005, kAnimation, "controls font", animationPayload(glyphs));
	g.add(261, kPalette, "panel palette", gridPalette());

	std::vector<std::pair<uint16_t, std::string>> lines;
	for (int i = 0; i < 22; i++)
		lines.push_back({(uint16_t)i, i < 8 ? "Please insert CD " + std::to_string(i - 5) : "Panel " + std::to_string(i)});
	// An entry 2283 already in the game is rewritten in place, so the number is not added twice.
	for (Game::Entry &e : g.entries)
		if (e.number == 2283)
			e.bytes = resource(kText, "panel text", textPayload(lines));
	if (!g.has(2283))
		g.add(2283, kText, "panel text", textPayload(lines));
}

Bytes plainLocation(uint16_t w, uint16_t h) {
	Location l;
	l.background = Picture(w, h);
	for (uint8_t &p : l.background.pixels)
		p = 1;
	return screenPayload(l);
}

Game savableGame() {
	Game g = smallGame();
	addControlPanel(g);
	g.add(kSavableLocation, kScreen, "tomb", plainLocation());
	ScriptObject player;
	// The order fixes the offsets that scripts 7 and 8 push: logic at 0, graphic at 8, mega at 20.
	player.addRecord(kLogicSize);
	player.addRecord(kGraphicSize);
	player.addRecord(kMegaSize);
	player.runsOwnScript(8u, 1);
	player.beginScript();
	player.code.end();
	player.beginScript();
	{
		const int loop = player.code.label();
		// The quit ends the cycle before the jump back, so the variable grows by one a cycle.
		player.code.bind(loop).pushInt(1).addGlobal(kSavableCycleVar).quit().skipAlways(loop);
	}
	for (int i = 2; i <= 14; i++) {
		player.beginScript();
		if (i == 7 || i == 8)
			player.code.pushLocalAddr(kSavablePlayerLogic).pushLocalAddr(kSavablePlayerGraph).pushLocalAddr(kSavablePlayerMega).call(
			    i == 7 ? "fnPassPlayerSaveData" : "fnGetPlayerSaveData", 3);
		player.code.end();
	}
	for (Game::Entry &e : g.entries)
		if (e.number == 8u)
			e.bytes = resource(kObject, "george", player.payload());

	ScriptObject sm;
	sm.beginScript();
	sm.code.pushInt(1).pushString("Start").call("fnRegisterStartPoint", 2).end();
	sm.beginScript();
	sm.code.pushInt(kSavableLocation).pushInt(1).call("fnInitBackground", 2);
	sm.code.call("fnAddHuman", 0).pushInt(kFirstRunList).call("fnSetSession", 1).end();
	for (Game::Entry &e : g.entries) {
		if (e.number == 949)
			e.bytes = resource(kScreenManager, "sm_start", sm.payload());
		if (e.number == kFirstRunList)
			e.bytes = resource(kRunList, "first", runListPayload({8u}));
	}
	// The index is the music number, so samples 0 to 4 stay empty.
	std::vector<ClusterSample> music(7);
	music[5].data = cluEncode(squareWave(22050 * 2, 7000));
	music[6].data = cluEncode(squareWave(22050 * 2, 3000));
	g.files["music1.clu"] = sampleCluster(music, true);
	return g;
}


Bytes saveFile(const SaveSpec &s) {
	Bytes b(212 + s.globals.size(), 0);
	// At most 63 bytes are copied, so the 64-byte field keeps a closing zero.
	memcpy(&b[4], s.description.c_str(), std::min<size_t>(s.description.size(), 63));
	set32(b, 68, s.varLength < 0 ? (uint32_t)s.globals.size() : (uint32_t)s.varLength);
	set32(b, 72, s.screen);
	set32(b, 76, s.runList);
	set32(b, 80, (uint32_t)s.feetX);
	set32(b, 84, (uint32_t)s.feetY);
	set32(b, 88, s.music);
	// The counts are fixed, so each vector must hold at least that many bytes.
	memcpy(&b[92], s.playerHub.data(), 44);
	memcpy(&b[136], s.logic.data(), 8);
	memcpy(&b[144], s.graphic.data(), 12);
	memcpy(&b[156], s.mega.data(), 56);
	memcpy(&b[212], s.globals.data(), s.globals.size());
	// Summed last, over everything after the checksum's own four bytes; a later change to b would
	// make it wrong.
	uint32_t sum = 0;
	for (size_t i = 4; i < b.size(); i++)
		sum += b[i];
	set32(b, 0, s.badChecksum ? sum + 1 : sum);
	return b;
}

} // End of namespace Sword2Data
