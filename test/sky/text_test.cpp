// Texts: decoding sections built with the game's own tree, the layout into lines, glyph
// drawing, the language fixes and the text compacts.
#include "sky/text.h"

#include "common/endian.h"

#include "world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Sky::RenderedText;
using Sky::SkyEngine;
using Sky::Text;
using SkyTest::World;

// A font whose characters are all width wide: mask over the left width columns, colour bit
// set on the first column only.
std::vector<byte> font(uint8 width, uint32 glyphs = 125) {
	std::vector<byte> f(128 + glyphs * 48, 0);
	for (int i = 0; i < 128; i++)
		f[i] = width;
	for (uint32 g = 0; g < glyphs; g++)
		for (int row = 0; row < 12; row++) {
			byte *r = &f[128 + g * 48 + row * 4];
			const uint16 mask = (uint16)(0xFFFF << (16 - width));
			WRITE_BE_UINT16(r, 0x8000);
			WRITE_BE_UINT16(r + 2, mask);
		}
	return f;
}

// The bit codes of the tree, by character.
std::map<uint8, std::string> codesOf(const Text::HuffNode *tree) {
	std::map<uint8, std::string> codes;
	std::vector<std::pair<uint32, std::string>> stack = {{0, ""}};
	while (!stack.empty()) {
		auto n = stack.back();
		stack.pop_back();
		const Text::HuffNode &node = tree[n.first];
		if (!node.lChild && !node.rChild) {
			codes[node.value] = n.second;
			continue;
		}
		stack.push_back({node.lChild, n.second + "0"});
		stack.push_back({node.rChild, n.second + "1"});
	}
	return codes;
}

// A text section: texts[block][index] coded with the tree, lengths in 2-bit units.
std::vector<byte> section(const Text::HuffNode *tree, const std::vector<std::vector<std::string>> &blocks,
                          bool longForm = false) {
	const std::map<uint8, std::string> codes = codesOf(tree);
	std::string bits;
	std::vector<uint16> blockLengths;
	std::vector<byte> sizes;
	for (const auto &block : blocks) {
		uint32 blockLen = 0;
		for (size_t i = 0; i < 32; i++) {
			std::string t = i < block.size() ? block[i] : "";
			std::string b;
			for (char c : t)
				b += codes.at((uint8)c);
			b += codes.at(0);
			uint32 units = (uint32)(b.size() + 1) / 2;
			if (longForm || units >= 128) {
				units = (units + 7) / 8 * 8;
				sizes.push_back((byte)(0x80 | (units / 8)));
			} else {
				sizes.push_back((byte)units);
			}
			b.resize(units * 2, '0');
			bits += b;
			blockLen += units;
		}
		blockLengths.push_back((uint16)blockLen);
	}
	std::vector<byte> f;
	const uint16 sizeTable = (uint16)(4 + 2 * (blockLengths.size() - 1));
	const uint16 bitStream = (uint16)(sizeTable + sizes.size());
	f.push_back((byte)sizeTable);
	f.push_back((byte)(sizeTable >> 8));
	f.push_back((byte)bitStream);
	f.push_back((byte)(bitStream >> 8));
	// The last block's length is not needed: the table holds one less.
	for (size_t b = 0; b + 1 < blockLengths.size(); b++) {
		f.push_back((byte)blockLengths[b]);
		f.push_back((byte)(blockLengths[b] >> 8));
	}
	f.insert(f.end(), sizes.begin(), sizes.end());
	bits.resize((bits.size() + 7) / 8 * 8, '0');
	for (size_t i = 0; i < bits.size(); i += 8)
		f.push_back((byte)std::stoi(bits.substr(i, 8), nullptr, 2));
	return f;
}

class TextTest : public testing::Test {
protected:
	void build(uint8 width = 6) {
		world.disk.add(60150, font(width));
		world.disk.add(60520, font(width, 115));
		world.disk.add(60521, font(width));
		world.build(372);
	}
	World world;
};

TEST_F(TextTest, DecodesTextsOfEveryBlockAndThePatchedOnes) {
	build();
	const Text::HuffNode *tree = world.text->tree();
	ASSERT_NE(tree, nullptr);
	ASSERT_EQ(world.text->treeSize(), 245u);
	// Section 1, 18 blocks: text 0x1234 is block 17, text 20.
	std::vector<std::vector<std::string>> blocks(18);
	for (int b = 0; b < 18; b++)
		for (int i = 0; i < 32; i++)
			blocks[b].push_back("Block " + std::to_string(b) + " text " + std::to_string(i) + ".");
	blocks[17][20] = "Hello, Foster! Where's Joey?";
	SkyEngine::setItem(Text::kFirstSectionSlot + 1, nullptr, 0);
	World::setItem(Text::kFirstSectionSlot + 1, section(tree, blocks));
	world.text->decodeText(0x1234);
	EXPECT_STREQ(world.text->textBuffer(), "Hello, Foster! Where's Joey?");
	world.text->decodeText(0x1000 | (3 << 5) | 31);
	EXPECT_STREQ(world.text->textBuffer(), "Block 3 text 31.");

	// Long lengths: a byte with bit 7 set counts its low seven bits in eights.
	std::vector<std::vector<std::string>> longBlocks(2);
	longBlocks[0].push_back(std::string(300, 'e') + " end");
	longBlocks[0].push_back("after the long one");
	longBlocks[1].push_back("next block");
	World::setItem(Text::kFirstSectionSlot + 2, section(tree, longBlocks, true));
	world.text->decodeText(0x2001);
	EXPECT_STREQ(world.text->textBuffer(), "after the long one");
	world.text->decodeText(0x2000 | (1 << 5));
	EXPECT_STREQ(world.text->textBuffer(), "next block");

	// Numbers the section does not hold decode as empty texts.
	world.text->decodeText(0x2000 | (5 << 5));
	EXPECT_STREQ(world.text->textBuffer(), "");
	World::setItem(Text::kFirstSectionSlot + 3, {0x04, 0x00});
	world.text->decodeText(0x3000);
	EXPECT_STREQ(world.text->textBuffer(), "");

	// The language fixes replace decoded texts.
	SkyEngine::_systemVars.language = Sky::kSkySwedish;
	World::setItem(Text::kFirstSectionSlot + 7, section(tree, {{"x"}}));
	world.text->decodeText(28686);
	EXPECT_STREQ(world.text->textBuffer(), "Musikvolym");
	SkyEngine::_systemVars.language = Sky::kSkyItalian;
	world.text->decodeText(28686);
	EXPECT_STREQ(world.text->textBuffer(), "") << "not patched in Italian";
	world.text->decodeText(28707);
	EXPECT_STREQ(world.text->textBuffer(), "Solo Testo");
}

TEST_F(TextTest, DataThatEndsEarlyStopsTheText) {
	build();
	std::vector<byte> s = section(world.text->tree(), {{"A rather long text that will be cut off"}});
	s.resize(s.size() - 10);
	World::setItem(Text::kFirstSectionSlot, s);
	world.text->decodeText(0);
	EXPECT_LT(strlen(world.text->textBuffer()), 40u);
}

TEST_F(TextTest, LayoutBreaksAtSpacesWhenTheWidthIsReached) {
	build(6);
	// One line of n characters counts n + 2 letters.
	RenderedText r = world.text->renderText("abcde", nullptr, false, 100, 7);
	EXPECT_EQ(world.text->_letterCount, 7u);
	EXPECT_EQ(r.textWidth, 30u);
	EXPECT_EQ(READ_LE_UINT16(r.textData + 8), 12);
	free(r.textData);

	// Exactly as wide as the layout: the line breaks at its space.
	r = world.text->renderText("abcd efghi", nullptr, false, 60, 7);
	EXPECT_EQ(READ_LE_UINT16(r.textData + 8), 24) << "two lines";
	EXPECT_EQ(r.textWidth, 30u);
	free(r.textData);
	r = world.text->renderText("abcd efgh", nullptr, false, 60, 7);
	EXPECT_EQ(READ_LE_UINT16(r.textData + 8), 12);
	free(r.textData);

	EXPECT_DEATH(world.text->renderText("abcdefghijk", nullptr, false, 60, 7), "line width exceeded!");
	std::string many;
	for (int i = 0; i < 11; i++)
		many += "abcd ";
	EXPECT_DEATH(world.text->renderText(many.c_str(), nullptr, false, 36, 7), "Maximum no. of lines exceeded!");
	EXPECT_DEATH(world.text->selectFont(3), "Tried to set invalid font \\(3\\)");
}

TEST_F(TextTest, GlyphsCentringAndTheSpriteHeader) {
	build(6);
	// 17 characters of 6 pixels = 102; centred in 128 the line starts 13 pixels in.
	RenderedText r = world.text->renderText("abcdefghijklmnopq", nullptr, true, 128, 9);
	const byte *pix = r.textData + 22;
	EXPECT_EQ(READ_LE_UINT16(r.textData + 6), 128);
	EXPECT_EQ(READ_LE_UINT16(r.textData + 10), 128 * 12);
	EXPECT_EQ(pix[12], 0);
	EXPECT_EQ(pix[13], 9) << "the colour bit";
	EXPECT_EQ(pix[14], 240) << "the outline";
	// Font 0 draws width + 1 columns: column 6 of the glyph is the next glyph's colour.
	EXPECT_EQ(pix[19], 9);
	free(r.textData);

	// A given block is used as it is.
	std::vector<byte> block(Text::maxSpriteSize(64), 0xEE);
	r = world.text->renderText("ab", block.data(), false, 64, 9);
	EXPECT_EQ(r.textData, block.data());
	EXPECT_EQ(block[22 + 64 * 12 + 3], 0) << "the bytes after the frame are cleared";

	// Recolouring touches only pixels above 240.
	block[22] = 241;
	block[23] = 240;
	world.text->recolourText(block.data(), (uint32)block.size(), 250);
	EXPECT_EQ(block[22], 250);
	EXPECT_EQ(block[23], 240);
}

TEST_F(TextTest, Font1MeasuresHighCharactersAsSpaces) {
	build(6);
	world.text->selectFont(1);
	const char text[] = {'a', 'b', 'c', 'd', (char)128, 'e', 'f', 'g', 'h', 0};
	RenderedText r = world.text->renderText(text, nullptr, false, 50, 7);
	EXPECT_EQ(READ_LE_UINT16(r.textData + 8), 24) << "code 128 ended the line";
	free(r.textData);
	world.text->selectFont(0);
}

TEST_F(TextTest, TextCompactsAreClaimedInOrder) {
	build();
	World::setItem(Text::kFirstSectionSlot, section(world.text->tree(), {{"Hi"}}));
	world.var(Sky::kVarScreen) = 4;
	for (uint16 n = 0; n < 11; n++) {
		RenderedText r = world.text->makeTextCompact(0, 128, 3, 241, false);
		EXPECT_EQ(r.compactNum, Sky::kCptText1 + n);
		const Sky::Compact *c = world.c(r.compactNum);
		EXPECT_EQ(c->flag, r.compactNum + 251);
		EXPECT_EQ(c->status, 0x4A);
		EXPECT_EQ(c->screen, 4);
		EXPECT_EQ(c->logic, 3);
		EXPECT_EQ(SkyEngine::fetchItem(c->flag), r.textData);
	}
	EXPECT_NE(SkyEngine::fetchItem(284), nullptr) << "the eleventh uses slot 284";
	EXPECT_DEATH(world.text->makeTextCompact(0, 128, 3, 241, false), "all eleven text compacts");
}

TEST_F(TextTest, PointerTextFollowsThePointer) {
	build();
	World::setItem(Text::kFirstSectionSlot, section(world.text->tree(), {{"Door"}}));
	world.c(150)->cursorText = 0;
	world.text->fnPointerText(150, 100, 5);
	const uint16 id = (uint16)world.var(Sky::kVarCursorId);
	EXPECT_EQ(world.c(id)->xCoord, 241);
	EXPECT_EQ(world.c(id)->yCoord, 136) << "not above the picture";
	world.text->fnPointerText(150, 200, 50);
	const uint16 id2 = (uint16)world.var(Sky::kVarCursorId);
	EXPECT_EQ(world.c(id2)->xCoord, 200 + 120 - 24);
	EXPECT_EQ(world.c(id2)->yCoord, 176);
}

} // End of anonymous namespace
