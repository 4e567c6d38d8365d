// The exact pixels of whole and partial screen updates, pinned as hashes of the display:
// the conversion, the aspect stretch and the reduction may get faster, never different.
// Sequences of frames pin what each update leaves on the display as a game plays, and
// sequences of pointer changes what the pointer looks like.
#include "backends/gp2x/sdl-system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdl_frame_pin_test {

// FNV-1a over the display's rows (the pixels only, not the pitch's padding).
uint64 displayHash(SDL_Surface *s) {
	SDL_LockSurface(s);
	uint64 h = 14695981039346656037ull;
	for (int y = 0; y < s->h; ++y) {
		const byte *row = (const byte *)s->pixels + y * s->pitch;
		for (int i = 0; i < s->w * 2; ++i) {
			h ^= row[i];
			h *= 1099511628211ull;
		}
	}
	SDL_UnlockSurface(s);
	return h;
}

std::vector<byte> pattern(int w, int h, uint32 seed) {
	std::vector<byte> frame(w * h);
	for (int i = 0; i < w * h; ++i) {
		seed = seed * 1103515245 + 12345;
		// Runs of one colour next to noise, as game pictures have both.
		frame[i] = (i / 7) % 3 == 0 ? (byte)(i / w) : (byte)(seed >> 16);
	}
	return frame;
}

struct Step {
	int x, y, w, h;
	uint32 seed;
};

struct Case {
	const char *name;
	int width, height;
	bool aspect, overlay;
	int shake;
	std::vector<Step> steps;
	uint64 want;
};

// Index i: red i * 5, green 255 - i, blue i * 67 + 3 (mod 256).
void setPinPalette(OSystem_SDL &sys) {
	byte palette[256 * 4];
	for (int i = 0; i < 256; ++i) {
		palette[i * 4] = (byte)(i * 5);
		palette[i * 4 + 1] = (byte)(255 - i);
		palette[i * 4 + 2] = (byte)(i * 67 + 3);
		palette[i * 4 + 3] = 0;
	}
	sys.setPalette(palette, 0, 256);
}

uint64 run(const Case &c) {
	std::unique_ptr<OSystem_SDL> sys(new OSystem_SDL());
	sys->initBackend();
	sys->initSize(c.width, c.height, 1);
	setPinPalette(*sys);
	if (c.aspect)
		sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	if (c.shake)
		sys->setShakePos(c.shake);
	if (c.overlay) {
		sys->showOverlay();
		const int w = sys->getOverlayWidth(), h = sys->getOverlayHeight();
		std::vector<OverlayColor> picture(w * h);
		for (int i = 0; i < w * h; ++i)
			picture[i] = (OverlayColor)(i * 2654435761u >> 13);
		sys->copyRectToOverlay(picture.data(), w, 0, 0, w, h);
	}
	for (const Step &s : c.steps) {
		std::vector<byte> frame = pattern(s.w, s.h, s.seed);
		sys->copyRectToScreen(frame.data(), s.w, s.x, s.y, s.w, s.h);
		sys->updateScreen();
	}
	return displayHash(sys->hwScreen());
}

TEST(FramePinTest, DisplayPixelsStayTheSame) {
	const std::vector<Step> full = {{0, 0, 320, 200, 1}};
	// A full frame, then odd-sized changes at odd places (tails shorter than any chunk).
	const std::vector<Step> partial = {{0, 0, 320, 200, 1}, {101, 73, 61, 47, 2}, {0, 199, 3, 1, 3}, {317, 0, 3, 200, 4}};
	// Rectangles round every chunk of the conversion, at odd and even places, one per update.
	std::vector<Step> narrow = {{0, 0, 320, 200, 9}};
	for (int w : {1, 2, 5, 15, 16, 17, 31, 33, 63, 64, 65, 66, 127, 129, 200, 317, 320})
		narrow.push_back({w * 37 % (321 - w), w * 13 % 190, w, 1 + w % 9, (uint32)w});
	// The same round the steps of the reduction by 2, at odd and even game columns and rows.
	std::vector<Step> narrowLarge = {{0, 0, 640, 480, 9}};
	for (int w : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 129, 200, 317, 511, 639, 640})
		narrowLarge.push_back({w * 37 % (641 - w), w * 13 % 470, w, 1 + w % 9, (uint32)w});
	const Case cases[] = {
	    {"full", 320, 200, false, false, 0, full, 0xbd69f7330a96099dull},
	    {"full aspect", 320, 200, true, false, 0, full, 0xe142219c0c169f9dull},
	    {"partial", 320, 200, false, false, 0, partial, 0x0010e96a9c918171ull},
	    {"partial aspect", 320, 200, true, false, 0, partial, 0xc77aa4ec70bf6e64ull},
	    {"shaken aspect", 320, 200, true, false, 3, partial, 0xffe4f459d48e06c4ull},
	    {"overlay aspect", 320, 200, true, true, 0, full, 0xb3f85b8617b8e505ull},
	    {"narrow game", 264, 192, false, false, 0, {{0, 0, 264, 192, 5}, {7, 9, 13, 5, 6}}, 0x4fd4aab8a2b6db8eull},
	    {"640x480 reduced", 640, 480, false, false, 0, {{0, 0, 640, 480, 7}, {33, 41, 99, 77, 8}}, 0xf8828cce71ddedabull},
	    {"narrow parts", 320, 200, false, false, 0, narrow, 0x52c4c34305f0b575ull},
	    {"narrow parts aspect", 320, 200, true, false, 0, narrow, 0x94e57ecef9a8e848ull},
	    {"narrow parts shaken aspect", 320, 200, true, false, 5, narrow, 0xde919587c568912eull},
	    {"narrow parts reduced", 640, 480, false, false, 0, narrowLarge, 0x021d53dc977f964full},
	    {"narrow parts reduced, shaken", 640, 480, false, false, 6, narrowLarge, 0xdf1b8a0ef7822a42ull},
	};
	for (const Case &c : cases) {
		const uint64 got = run(c);
		EXPECT_EQ(c.want, got) << c.name << ": 0x" << std::hex << got;
	}
}

// The back end with its dirty-block checksums in view.
class ChecksumSystem : public OSystem_SDL {
public:
	uint64 checksumHash() const {
		uint64 h = 14695981039346656037ull;
		for (int i = 0; i < _checksumCount * 2; ++i)
			h = (h ^ _blockChecksums[i]) * 1099511628211ull;
		return h;
	}
	// What the display would show were the whole game screen drawn again.
	uint64 redrawn() {
		_forceFullRedraw = true;
		internUpdateScreen();
		return displayHash(_hwscreen);
	}
};

// A game's frames as they come: a background with moving sprites, copied whole or in
// parts, between palette changes, shakes, the cursor, the overlay and cleared screens.
class Player {
public:
	explicit Player(int width = 320, int height = 200) : _w(width), _h(height), _frame(pattern(width, height, 11)) {
		_sys.reset(new ChecksumSystem());
		_sys->initBackend();
		_sys->initSize(width, height, 1);
		byte palette[256 * 4];
		for (int i = 0; i < 256; ++i) {
			palette[i * 4] = (byte)(i * 3);
			palette[i * 4 + 1] = (byte)(i * 11 + 5);
			palette[i * 4 + 2] = (byte)(255 - i);
			palette[i * 4 + 3] = 0;
		}
		_sys->setPalette(palette, 0, 256);
	}
	OSystem_SDL &sys() { return *_sys; }
	std::vector<byte> &frame() { return _frame; }

	// Sprite n of the frame at step t: a patterned box that moves and changes.
	void drawSprites(int t, int count) {
		for (int n = 0; n < count; ++n) {
			const int w = 9 + n * 7 % 23, h = 5 + n * 5 % 19;
			const int x = (n * 67 + t * (3 + n)) % (_w - w), y = (n * 41 + t * (2 + n % 3)) % (_h - h);
			for (int j = 0; j < h; ++j)
				for (int i = 0; i < w; ++i)
					_frame[(y + j) * _w + x + i] = (byte)(n * 29 + t + i * j);
		}
	}
	void copyWhole() { _sys->copyRectToScreen(_frame.data(), _w, 0, 0, _w, _h); }
	void copyPart(int x, int y, int w, int h) { _sys->copyRectToScreen(&_frame[y * _w + x], _w, x, y, w, h); }
	// One update, folded into the sequence's hash.
	void update() {
		_sys->updateScreen();
		_hash = (_hash ^ displayHash(_sys->hwScreen())) * 1099511628211ull;
	}
	uint64 hash() const { return _hash; }
	uint64 checksumHash() const { return _sys->checksumHash(); }
	uint64 shown() const { return displayHash(_sys->hwScreen()); }
	uint64 redrawn() { return _sys->redrawn(); }

private:
	int _w, _h;
	std::vector<byte> _frame;
	std::unique_ptr<ChecksumSystem> _sys;
	uint64 _hash = 14695981039346656037ull;
};

struct Sequence {
	const char *name;
	std::function<void(Player &)> play;
	uint64 want;
};

TEST(FramePinTest, SequencesOfFramesStayTheSame) {
	auto movingSprites = [](bool aspect) {
		return [aspect](Player &p) {
			if (aspect)
				p.sys().setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
			for (int t = 0; t < 12; ++t) {
				p.drawSprites(t, 1 + t % 4);
				p.copyWhole();
				p.update();
			}
		};
	};
	const Sequence sequences[] = {
	    {"sprites over a whole copy", movingSprites(false), 0x76c5730777f9cd00ull},
	    {"sprites over a whole copy, aspect", movingSprites(true), 0xc8acc2cbe4da8eecull},
	    {"the same frame again and again", [](Player &p) {
		     for (int t = 0; t < 4; ++t) {
			     p.copyWhole();
			     p.update();
		     }
	     }, 0xbe1554f0b874d3e5ull},
	    {"parts copied, some unchanged", [](Player &p) {
		     p.sys().setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		     p.copyWhole();
		     p.update();
		     for (int t = 0; t < 8; ++t) {
			     p.drawSprites(t, 2);
			     p.copyPart(0, 0, 160, 200);
			     p.copyPart(160, t * 20, 160, 40);
			     p.update();
		     }
	     }, 0x2dd9b5216916ad4aull},
	    {"a cleared screen, then the same picture and then black", [](Player &p) {
		     p.copyWhole();
		     p.update();
		     p.sys().clearScreen();
		     p.update();
		     p.copyWhole();
		     p.update();
		     p.sys().clearScreen();
		     std::vector<byte> black(320 * 200, 0);
		     p.sys().copyRectToScreen(black.data(), 320, 0, 0, 320, 200);
		     p.update();
	     }, 0xacf3380dfb4658b0ull},
	    {"palette change and shake over the same frame", [](Player &p) {
		     p.sys().setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		     p.copyWhole();
		     p.update();
		     byte grey[4 * 4] = {90, 90, 90, 0, 100, 100, 100, 0, 110, 110, 110, 0, 120, 120, 120, 0};
		     p.sys().setPalette(grey, 40, 4);
		     p.copyWhole();
		     p.update();
		     p.sys().setShakePos(4);
		     p.copyWhole();
		     p.update();
		     p.drawSprites(3, 3);
		     p.copyWhole();
		     p.update();
		     p.sys().setShakePos(0);
		     p.copyWhole();
		     p.update();
	     }, 0x2d160013ade4b91eull},
	    {"the cursor over changing and unchanged frames", [](Player &p) {
		     std::vector<byte> cursor(11 * 13);
		     for (size_t i = 0; i < cursor.size(); ++i)
			     cursor[i] = i % 5 ? (byte)(i * 7) : 255;
		     p.sys().setMouseCursor(cursor.data(), 11, 13, 5, 6, 255, 1);
		     p.sys().showMouse(true);
		     for (int t = 0; t < 8; ++t) {
			     p.sys().warpMouse(30 + t * 17, 20 + t * 9);
			     if (t % 2)
				     p.drawSprites(t, 2);
			     p.copyWhole();
			     p.update();
		     }
	     }, 0x73d02c189d029b84ull},
	    {"the overlay over the same frames", [](Player &p) {
		     p.copyWhole();
		     p.update();
		     p.sys().showOverlay();
		     p.update();
		     p.copyWhole();
		     p.update();
		     p.drawSprites(1, 2);
		     p.copyWhole();
		     p.update();
		     p.sys().hideOverlay();
		     p.copyWhole();
		     p.update();
	     }, 0x2123022fe6ace9ceull},
	    {"automatic dirty rectangles", [](Player &p) {
		     p.sys().setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
		     std::vector<uint32> store(320 * 200 / 4);
		     for (int t = 0; t < 6; ++t) {
			     p.drawSprites(t, 3);
			     memcpy(store.data(), p.frame().data(), 320 * 200);
			     p.sys().copyRectToScreen((const byte *)store.data(), 320, 0, 0, 320, 200);
			     p.update();
			     p.copyPart(40, 40, 100, 100);
			     p.update();
		     }
	     }, 0x7140c31ed5584013ull},
	};
	for (const Sequence &s : sequences) {
		Player player;
		s.play(player);
		EXPECT_EQ(s.want, player.hash()) << s.name << ": 0x" << std::hex << player.hash();
	}
}

// Palette sets between updates: the same colours again, new ones, ones whose 16-bit pixels
// stay the same, and a fade, with the overlay shown and hidden, the pointer in the game's
// colours, the stretch and the reduced large screen. Each update's display is pinned.
TEST(FramePinTest, PaletteSetsStayTheSame) {
	// The Player's own colours, every channel shifted or its lowest bit turned over (a
	// 16-bit pixel keeps only the top bits, so the latter draw the same).
	auto colours = [](int from, int count, int shift, int flip) {
		std::vector<byte> c(count * 4);
		for (int i = 0; i < count; ++i) {
			const int n = from + i;
			c[i * 4] = (byte)((n * 3 + shift) ^ flip);
			c[i * 4 + 1] = (byte)((n * 11 + 5 + shift) ^ flip);
			c[i * 4 + 2] = (byte)((255 - n + shift) ^ flip);
			c[i * 4 + 3] = 0;
		}
		return c;
	};
	auto set = [&](Player &p, int from, int count, int shift, int flip) {
		const std::vector<byte> c = colours(from, count, shift, flip);
		p.sys().setPalette(c.data(), from, count);
	};
	auto sets = [&](Player &p) {
		set(p, 0, 256, 0, 0); // the same again
		p.update();
		set(p, 40, 4, 0, 1); // the same pixels
		p.update();
		set(p, 40, 4, 8, 0); // new pixels
		p.update();
		set(p, 100, 1, 8, 1); // the same pixels, then a sprite over them
		p.drawSprites(2, 3);
		p.copyWhole();
		p.update();
		set(p, 0, 256, 0, 1);
		p.copyPart(10, 10, 50, 30);
		p.update();
		// A fade in small steps: some keep every pixel, some change a few.
		for (int k = 1; k <= 6; ++k) {
			std::vector<byte> c = colours(0, 256, 0, 0);
			for (byte &b : c)
				b = (byte)(b * (64 - k) / 64);
			p.sys().setPalette(c.data(), 0, 256);
			p.update();
		}
		set(p, 0, 256, 0, 0);
		p.update();
	};
	struct Shape {
		const char *name;
		int width, height;
		bool aspect, cursor;
		uint64 want;
	} shapes[] = {{"320x200", 320, 200, false, false, 0x3c1f99b2fe9bdf96ull},
	              {"aspect", 320, 200, true, false, 0xfefea98494a57c44ull},
	              {"aspect and cursor", 320, 200, true, true, 0xfaeb91a87b426883ull},
	              {"640x480 reduced and cursor", 640, 480, false, true, 0x945cf1096381499full}};
	for (const Shape &c : shapes) {
		Player p(c.width, c.height);
		OSystem_SDL &sys = p.sys();
		if (c.aspect)
			sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		std::vector<byte> cursor(11 * 13);
		for (size_t i = 0; i < cursor.size(); ++i)
			cursor[i] = i % 5 ? (byte)(40 + i % 5) : 255;
		if (c.cursor) {
			sys.setMouseCursor(cursor.data(), 11, 13, 5, 6, 255, 1);
			sys.showMouse(true);
			sys.warpMouse(c.width / 3, c.height / 4);
		}
		p.copyWhole();
		p.update();
		sets(p);
		// The overlay shown: the game's colours change under it, and clearing it takes
		// them early; then hidden again.
		sys.showOverlay();
		p.update();
		sets(p);
		set(p, 40, 4, 16, 0);
		sys.clearOverlay();
		p.update();
		set(p, 50, 4, 16, 0);
		sys.clearOverlay();
		sys.hideOverlay();
		p.update();
		sets(p);
		// Colours taken early by a clear, the overlay hidden before any update.
		sys.showOverlay();
		set(p, 60, 30, 24, 0);
		sys.clearOverlay();
		sys.hideOverlay();
		p.update();
		set(p, 60, 30, 24, 1);
		p.update();
		EXPECT_EQ(c.want, p.hash()) << c.name << ": 0x" << std::hex << p.hash();
		EXPECT_EQ(p.redrawn(), p.shown()) << c.name;
	}
}

// A frame copied whole redraws only the parts that changed, and the display then holds
// what a full redraw of the same screen gives: random sprites over random frames, drawn
// with and without the stretch, reduced, and under the cursor. The full redraw comes every
// third frame, so that the parts drawn alone pile up between.
TEST(FramePinTest, AWholeCopyRedrawsWhatChangedAsAFullRedrawWould) {
	struct Shape {
		const char *name;
		int width, height;
		bool aspect, cursor;
	} shapes[] = {{"320x200", 320, 200, false, false},
	              {"aspect", 320, 200, true, false},
	              {"aspect and cursor", 320, 200, true, true},
	              {"640x480 reduced", 640, 480, false, false}};
	for (const Shape &c : shapes) {
		SCOPED_TRACE(c.name);
		Player p(c.width, c.height);
		OSystem_SDL &sys = p.sys();
		if (c.aspect)
			sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		std::vector<byte> cursor(7 * 9, 42);
		if (c.cursor) {
			sys.setMouseCursor(cursor.data(), 7, 9, 3, 4, 255, 1);
			sys.showMouse(true);
		}
		uint32 seed = 5;
		for (int t = 0; t < 30; ++t) {
			seed = seed * 1103515245 + 12345;
			const int sprites = (int)(seed >> 16) % 5;
			p.drawSprites(t * 7 + (int)(seed >> 24), sprites);
			if (c.cursor)
				sys.warpMouse((t * 37) % c.width, (t * 23) % c.height);
			p.copyWhole();
			if (t > 0 && !sys.fullRedrawForced()) {
				EXPECT_LE(sys.dirtyRectCount(), sprites * 2) << t;
				if (sprites == 0 && !c.cursor) {
					EXPECT_EQ(0, sys.dirtyRectCount()) << t;
				}
			}
			sys.updateScreen();
			if (t % 3 != 2)
				continue;
			const uint64 drawn = displayHash(sys.hwScreen());
			// Hiding the hidden overlay makes the next update draw everything.
			sys.hideOverlay();
			sys.updateScreen();
			ASSERT_EQ(displayHash(sys.hwScreen()), drawn) << "frame " << t;
		}
	}
}

// The rectangles waiting for the next update folded into hash.
uint64 foldDirtyRects(const OSystem_SDL &sys, uint64 hash) {
	for (int i = 0; i < sys.dirtyRectCount(); ++i) {
		const OSystem_SDL::DirtyRect &r = sys.dirtyRect(i);
		for (int v : {(int)r.x, (int)r.y, (int)r.w, (int)r.h})
			hash = (hash ^ (uint32)v) * 1099511628211ull;
	}
	return hash;
}

// The dirty rectangles each whole copy leaves, and with the dirty-block checksums on the
// checksums too, pinned with the display after each update: bytes changed at random places (runs of changed columns with gaps
// of one column and more between them), whole bands changed and parts below them, whole
// new pictures, with and without the stretch, and on a screen of more than 64 blocks across.
TEST(FramePinTest, DirtyRectanglesOfWholeCopiesStayTheSame) {
	struct Shape {
		const char *name;
		int width, height;
		bool aspect, autoDirty;
		uint32 seed;
		int newPictureEvery; // 0: never
		int shake;
		uint64 want, wantDisplays;
	} shapes[] = {{"320x200", 320, 200, false, false, 3, 0, 0, 0x57d98ac2663aa829ull, 0x215dfd62d717ff45ull},
	              {"aspect", 320, 200, true, false, 3, 0, 0, 0x42ac6e1c7d96600eull, 0x3358fcd89977d8e6ull},
	              {"320x200, dirty blocks", 320, 200, false, true, 9, 7, 0, 0xbb0660560bf5425aull, 0x2179f9971cd14a34ull},
	              {"aspect, dirty blocks", 320, 200, true, true, 9, 7, 0, 0x5ea070bbfa132770ull, 0x3f8fb2491c0031c2ull},
	              {"aspect, dirty blocks, shaken", 320, 200, true, true, 9, 7, 3, 0x5ea070bbfa132770ull, 0x5ed75dd3cb3ee635ull},
	              {"640x480 reduced, dirty blocks", 640, 480, false, true, 9, 7, 0, 0x934c4e25c4341f9dull, 0xad3fd37c1bdfd889ull}};
	for (const Shape &c : shapes) {
		Player p(c.width, c.height);
		OSystem_SDL &sys = p.sys();
		if (c.aspect)
			sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		sys.setFeatureState(OSystem::kFeatureAutoDirtyRects, c.autoDirty);
		sys.setShakePos(c.shake);
		p.copyWhole();
		sys.updateScreen();
		uint32 seed = c.seed;
		auto next = [&seed](uint32 n) {
			seed = seed * 1103515245 + 12345;
			return (seed >> 8) % n;
		};
		uint64 hash = 14695981039346656037ull;
		for (int t = 0; t < 40; ++t) {
			std::vector<byte> &frame = p.frame();
			if (c.newPictureEvery && t % c.newPictureEvery == c.newPictureEvery - 1) {
				for (byte &b : frame)
					b = (byte)(b * 5 + 1);
			} else if (t % 5 == 4) {
				// A band of rows changed everywhere, and scattered bytes below it.
				const int top = (int)next((uint32)(c.height - 50));
				for (int i = top * c.width; i < (top + 8 + (int)next(30)) * c.width; ++i)
					++frame[i];
			}
			const int changes = (int)next(60);
			for (int k = 0; k < changes; ++k)
				frame[next((uint32)(c.width * c.height))] ^= (byte)(1 + next(255));
			p.copyWhole();
			hash = foldDirtyRects(sys, hash);
			const uint64 checksums = c.autoDirty ? p.checksumHash() : 0;
			hash = (hash ^ checksums ^ (uint32)sys.dirtyRectCount() ^ (sys.fullRedrawForced() ? 0x10000u : 0)) * 1099511628211ull;
			p.update();
		}
		EXPECT_EQ(c.want, hash) << c.name << ": 0x" << std::hex << hash;
		EXPECT_EQ(c.wantDisplays, p.hash()) << c.name << ": displays 0x" << std::hex << p.hash();
	}
}

// The dirty rectangles and the display after parts of every width round the 8- and 16-byte
// steps of the compare are copied over changes at their first, last and middle bytes,
// single bytes and runs across word and column edges, in rows alone and in whole bands,
// on a screen whose width leaves a short last column.
TEST(FramePinTest, DirtyRectanglesOfCopiedPartsStayTheSame) {
	struct Shape {
		const char *name;
		int width, height;
		bool aspect;
		uint64 want, wantDisplays;
	} shapes[] = {{"320x200", 320, 200, false, 0x86cfb1f772d0013cull, 0x670877adc9f67b2cull},
	              {"aspect", 320, 200, true, 0x85fe415ee3140d65ull, 0x3331a26a7f3b6e5full},
	              {"264x192", 264, 192, false, 0x90eb3b904924b402ull, 0x02788ed97e82ed2dull},
	              {"640x480 reduced", 640, 480, false, 0x965a173f9cf1d166ull, 0x016eac9f2018e18bull}};
	const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 50, 63, 64, 65, 100, 200, 257, 264, 320};
	for (const Shape &c : shapes) {
		Player p(c.width, c.height);
		OSystem_SDL &sys = p.sys();
		if (c.aspect)
			sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		p.copyWhole();
		sys.updateScreen();
		uint32 seed = 21;
		auto next = [&seed](uint32 n) {
			seed = seed * 1103515245 + 12345;
			return (seed >> 8) % n;
		};
		uint64 hash = 14695981039346656037ull;
		std::vector<byte> &frame = p.frame();
		for (int t = 0; t < 120; ++t) {
			const int w = std::min(widths[t % (sizeof(widths) / sizeof(widths[0]))], c.width);
			const int h = 1 + (int)next(t % 7 == 6 ? (uint32)c.height : 30);
			const int x = (int)next((uint32)(c.width - w + 1)), y = (int)next((uint32)(c.height - h + 1));
			auto at = [&](int i, int j) -> byte & { return frame[(y + j) * c.width + x + i]; };
			switch (t % 6) {
			case 0: // the first and the last byte of rows
				for (int j = 0; j < h; j += 1 + (int)next(3)) {
					++at(0, j);
					++at(w - 1, j);
				}
				break;
			case 1: // runs across word and column edges
				for (int k = (int)next(4); k >= 0; --k) {
					const int i = (int)next((uint32)w), n = 1 + (int)next(20), j = (int)next((uint32)h);
					for (int m = i; m < i + n && m < w; ++m)
						at(m, j) ^= 0x5A;
				}
				break;
			case 2: // a band of whole rows, and bytes below it
				for (int j = 0; j < h && j < 9; ++j)
					for (int i = 0; i < w; ++i)
						++at(i, j);
				for (int j = 9; j < h; j += 2)
					++at((int)next((uint32)w), j);
				break;
			case 3: // nothing
				break;
			default: // scattered bytes
				for (int k = (int)next(12); k >= 0; --k) {
					// Drawn in named steps: the order of a call's arguments is the compiler's.
					const int i = (int)next((uint32)w), j = (int)next((uint32)h);
					at(i, j) += (byte)(1 + next(255));
				}
				break;
			}
			p.copyPart(x, y, w, h);
			hash = foldDirtyRects(sys, hash);
			hash = (hash ^ (uint32)sys.dirtyRectCount() ^ (sys.fullRedrawForced() ? 0x10000u : 0)) * 1099511628211ull;
			if (t % 3 == 2)
				p.update();
		}
		EXPECT_EQ(c.want, hash) << c.name << ": 0x" << std::hex << hash;
		EXPECT_EQ(c.wantDisplays, p.hash()) << c.name << ": displays 0x" << std::hex << p.hash();
	}
}

namespace {

// Three bytes of a row changed by +1, -2, +1 leave an 8x8 block's checksum as it was.
void changeKeepingChecksum(std::vector<byte> &frame, int width, int x, int y) {
	byte *p = &frame[y * width + x];
	if (p[1] < 2)
		p[1] = 2;
	if (p[0] == 255)
		p[0] = 254;
	if (p[2] == 255)
		p[2] = 254;
	++p[0];
	p[1] -= 2;
	++p[2];
}

} // End of anonymous namespace

// Updates with little or nothing changed between them: the cursor still or moving, its
// image and palette changed, the game palette, a shake, the overlay, parts and wholes
// copied, a cleared screen, and a change the block checksums cannot see. Every update's
// display is pinned; with automatic dirty rectangles it is the same as without them, the
// change under unchanged checksums drawn too.
TEST(FramePinTest, UpdatesWithLittleChangedStayTheSame) {
	struct Shape {
		const char *name;
		int width, height;
		bool aspect, autoDirty;
		uint64 want;
	} shapes[] = {
	    {"320x200", 320, 200, false, false, 0xc3c9dd9b1e8fdabcull},
	    {"320x200, automatic dirty rectangles", 320, 200, false, true, 0xc3c9dd9b1e8fdabcull},
	    {"aspect", 320, 200, true, false, 0x6287111bb6105c9aull},
	    {"aspect, automatic dirty rectangles", 320, 200, true, true, 0x6287111bb6105c9aull},
	    {"640x480 reduced", 640, 480, false, false, 0xbdc9e0d8ddec7902ull},
	    {"640x480 reduced, automatic dirty rectangles", 640, 480, false, true, 0xbdc9e0d8ddec7902ull},
	};
	for (const Shape &c : shapes) {
		Player p(c.width, c.height);
		OSystem_SDL &sys = p.sys();
		if (c.aspect)
			sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		if (c.autoDirty)
			sys.setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
		std::vector<byte> cursor(15 * 17);
		for (size_t i = 0; i < cursor.size(); ++i)
			cursor[i] = i % 4 ? (byte)(i * 13) : 255;
		sys.setMouseCursor(cursor.data(), 15, 17, 7, 8, 255, 1);
		sys.showMouse(true);
		auto idle = [&p](int n) {
			for (int i = 0; i < n; ++i)
				p.update();
		};
		p.copyWhole();
		p.update();
		idle(3);
		sys.warpMouse(60, 50);
		idle(2);
		p.copyWhole();
		idle(2);
		// Under the cursor, and away from it.
		p.drawSprites(2, 2);
		p.copyWhole();
		idle(2);
		for (int i = 0; i < 3; ++i) {
			sys.warpMouse(60 + i * 9, 50 + i * 5);
			p.update();
		}
		cursor[20] = 3;
		sys.setMouseCursor(cursor.data(), 15, 17, 7, 8, 255, 1);
		idle(2);
		byte red[4 * 3] = {255, 0, 0, 0, 250, 10, 0, 0, 240, 20, 0, 0};
		sys.setCursorPalette(red, 0, 3);
		idle(2);
		byte grey[4 * 2] = {90, 90, 90, 0, 100, 100, 100, 0};
		sys.setPalette(grey, 13, 2);
		idle(2);
		sys.setShakePos(3);
		idle(2);
		sys.setShakePos(0);
		idle(2);
		p.copyWhole();
		idle(1);
		changeKeepingChecksum(p.frame(), c.width, 74, 56);
		changeKeepingChecksum(p.frame(), c.width, 200, 150);
		p.copyWhole();
		idle(2);
		p.drawSprites(5, 3);
		p.copyPart(40, 30, 90, 60);
		idle(2);
		sys.clearScreen();
		idle(2);
		p.copyWhole();
		idle(1);
		sys.showOverlay();
		idle(2);
		std::vector<OverlayColor> box(20 * 10, (OverlayColor)0x1234);
		sys.copyRectToOverlay(box.data(), 20, 50, 45, 20, 10);
		idle(1);
		sys.warpMouse(10, 10);
		idle(2);
		sys.hideOverlay();
		idle(2);
		sys.showMouse(false);
		idle(2);
		sys.showMouse(true);
		p.copyWhole();
		idle(2);
		EXPECT_EQ(c.want, p.hash()) << c.name << ": 0x" << std::hex << p.hash();
	}
}

// Bytes that change while their block keeps its checksum, with automatic dirty rectangles:
// the sums cannot see the change, the display must show it. Each row of eight keeps its sum
// and its weighted sum.
TEST(FramePinTest, BlocksChangedUnderTheirOldChecksumsAreDrawn) {
	const byte before[8] = {0x0f, 0x03, 0x03, 0x0f, 0x03, 0x0f, 0x0f, 0x03};
	struct Case {
		const char *name;
		bool aspect, cleared;
	} cases[] = {{"settled", false, false}, {"settled, stretched", true, false}, {"after the screen was cleared", false, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Player p;
		p.sys().setFeatureState(OSystem::kFeatureAspectRatioCorrection, c.aspect);
		p.sys().setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
		std::vector<byte> &frame = p.frame();
		std::fill(frame.begin(), frame.end(), 3);
		for (int b = 0; b < 40; ++b)
			memcpy(&frame[9 * 320 + b * 8], before, 8);
		for (int k = 0; k < 3; ++k) {
			p.copyWhole();
			p.update();
		}
		const uint64 old = p.shown();
		if (c.cleared)
			p.sys().clearScreen();
		memset(&frame[9 * 320], 9, 320);
		p.copyWhole();
		p.update();
		const uint64 shown = p.shown();
		EXPECT_NE(old, shown);
		EXPECT_EQ(p.redrawn(), shown);
		// And a change the sums do see, after it.
		memset(&frame[20 * 320], 7, 320);
		p.copyWhole();
		p.update();
		const uint64 next = p.shown();
		EXPECT_EQ(p.redrawn(), next);
	}
}

// An update that would redraw the display as it is hands nothing to SDL; any change does.
TEST(FramePinTest, OnlyUpdatesThatChangeSomethingReachSdl) {
	struct Case {
		const char *name;
		std::function<void(Player &)> change;
		bool reachesSdl;
	} cases[] = {
	    {"nothing", [](Player &) {}, false},
	    {"the same frame copied whole", [](Player &p) { p.copyWhole(); }, false},
	    {"the same part copied", [](Player &p) { p.copyPart(10, 10, 50, 40); }, false},
	    {"a sprite copied whole", [](Player &p) {
		     p.drawSprites(4, 1);
		     p.copyWhole();
	     }, true},
	    {"the cursor moved", [](Player &p) { p.sys().warpMouse(100, 90); }, true},
	    {"the cursor hidden", [](Player &p) { p.sys().showMouse(false); }, true},
	    {"a new cursor image", [](Player &p) {
		     std::vector<byte> image(6 * 6, 9);
		     p.sys().setMouseCursor(image.data(), 6, 6, 2, 2, 255, 1);
	     }, true},
	    {"a palette entry", [](Player &p) {
		     byte c[4] = {1, 2, 3, 0};
		     p.sys().setPalette(c, 7, 1);
	     }, true},
	    {"a shake", [](Player &p) { p.sys().setShakePos(2); }, true},
	    {"the game screen cleared", [](Player &p) { p.sys().clearScreen(); }, true},
	    {"the overlay shown", [](Player &p) { p.sys().showOverlay(); }, true},
	};
	for (bool autoDirty : {false, true}) {
		for (const Case &c : cases) {
			SCOPED_TRACE(c.name);
			Player p;
			OSystem_SDL &sys = p.sys();
			sys.setFeatureState(OSystem::kFeatureAutoDirtyRects, autoDirty);
			std::vector<byte> image(8 * 8, 200);
			sys.setMouseCursor(image.data(), 8, 8, 4, 4, 255, 1);
			sys.showMouse(true);
			sys.warpMouse(30, 30);
			p.copyWhole();
			p.update();
			p.update();
			const int before = sys.displayUpdateCount();
			c.change(p);
			sys.updateScreen();
			EXPECT_EQ(c.reachesSdl, sys.displayUpdateCount() != before) << "automatic " << autoDirty;
		}
	}
}

// Two pointer images of 11 x 13 with transparent pixels (index 255) and an outline one
// pixel wide, as the reduction must keep it; the second also uses index 0.
std::vector<byte> pointerImage(int which) {
	const int w = 11, h = 13;
	std::vector<byte> image(w * h, 255);
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			if (x == y / 2 || x == 10 - y / 3)
				image[y * w + x] = (byte)(which ? 0 : 7);
			else if (x > y / 2 && x < 10 - y / 3)
				image[y * w + x] = (byte)(20 + which * 40 + x * 3 + y);
		}
	}
	return image;
}

// A game showing a patterned picture, an update folded into a hash after each step.
class Pointer {
public:
	Pointer(int width, int height, bool aspect) : _w(width), _h(height) {
		_sys.reset(new OSystem_SDL());
		_sys->initBackend();
		_sys->initSize(width, height, 1);
		setPinPalette(*_sys);
		if (aspect)
			_sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		std::vector<byte> frame(width * height);
		for (int i = 0; i < width * height; ++i)
			frame[i] = (byte)(i % width * 3 + i / width * 5);
		_sys->copyRectToScreen(frame.data(), width, 0, 0, width, height);
		_sys->showMouse(true);
	}
	OSystem_SDL &sys() { return *_sys; }
	int width() const { return _w; }
	int height() const { return _h; }
	void set(int which, int hotX = 3, int hotY = 4, byte key = 255, int w = 11, int h = 13, int targetScale = 1) {
		const std::vector<byte> image = pointerImage(which);
		_sys->setMouseCursor(image.data(), w, h, hotX, hotY, key, targetScale);
	}
	void update() {
		_sys->updateScreen();
		_hash = (_hash ^ displayHash(_sys->hwScreen()) ^ (uint64)_sys->displayUpdateCount()) * 1099511628211ull;
	}
	uint64 hash() const { return _hash; }

private:
	int _w, _h;
	std::unique_ptr<OSystem_SDL> _sys;
	uint64 _hash = 14695981039346656037ull;
};

// What a game does with its pointer: frames alternating in place and while it moves, the
// same image under another palette, key colour, hot spot, size and cursor palette, at the
// picture's edges, and under the overlay.
void playPointer(Pointer &p) {
	OSystem_SDL &sys = p.sys();
	const int midX = p.width() / 2, midY = p.height() / 2;
	sys.warpMouse(midX, midY);
	for (int t = 0; t < 6; ++t) {
		p.set(t % 2);
		p.update();
	}
	for (int t = 0; t < 6; ++t) {
		sys.warpMouse(midX + t * 5, midY - t * 3);
		p.set(t % 2);
		p.update();
	}
	// The image's colours changed between two showings; then changed back.
	byte changed[3 * 4] = {250, 10, 10, 0, 10, 250, 10, 0, 9, 9, 9, 0};
	sys.setPalette(changed, 7, 1);
	p.update();
	p.set(1);
	p.update();
	sys.setPalette(changed + 4, 30, 2);
	p.set(0);
	p.update();
	p.set(1);
	p.update();
	byte back[4] = {7 * 5, 255 - 7, (byte)(7 * 67 + 3), 0};
	sys.setPalette(back, 7, 1);
	p.set(0);
	p.update();
	// The same bytes with another key colour, hot spot and shape.
	p.set(0, 3, 4, 7);
	p.update();
	p.set(0, 3, 4, 255);
	p.update();
	p.set(0, 0, 0);
	p.update();
	p.set(0, 10, 12);
	p.update();
	p.set(0, 3, 4, 255, 13, 11);
	p.update();
	p.set(0);
	p.update();
	p.set(1, 3, 4, 255, 11, 13, 2);
	p.update();
	// A cursor palette of its own, then the game's again.
	byte own[2 * 4] = {1, 2, 3, 0, 200, 100, 50, 0};
	sys.setCursorPalette(own, 7, 2);
	p.update();
	p.set(0);
	p.update();
	p.set(1);
	p.update();
	sys.disableCursorPalette(true);
	p.set(0);
	p.update();
	p.set(1);
	p.update();
	sys.disableCursorPalette(false);
	p.set(0);
	p.update();
	// Cut by the picture's edges.
	const int corners[][2] = {{0, 0}, {p.width() - 1, p.height() - 1}, {1, p.height() - 2}, {p.width() - 2, 1}};
	for (const auto &c : corners) {
		sys.warpMouse(c[0], c[1]);
		p.set(1, 5, 6);
		p.update();
		p.set(0, 5, 6);
		p.update();
	}
	// The overlay's pointer, then the game's again.
	sys.showOverlay();
	sys.warpMouse(sys.getOverlayWidth() / 3, sys.getOverlayHeight() / 3);
	p.set(1);
	p.update();
	p.set(0);
	p.update();
	sys.hideOverlay();
	sys.warpMouse(midX, midY);
	p.set(1);
	p.update();
	p.set(0);
	p.update();
	sys.showMouse(false);
	p.update();
	p.set(1);
	sys.showMouse(true);
	p.update();
}

TEST(PointerPinTest, ThePointerShownStaysTheSame) {
	struct Case {
		const char *name;
		int width, height;
		bool aspect;
		uint64 want;
	} cases[] = {
	    {"320x200", 320, 200, false, 0x8fb1c86157625605ull},
	    {"320x200 aspect", 320, 200, true, 0xaab4739665a8d1efull},
	    {"320x240", 320, 240, false, 0xa826a887b6f1a86aull},
	    {"640x480 reduced", 640, 480, false, 0xac774f114bef25e1ull},
	    {"640x400 reduced", 640, 400, false, 0x2f7bb72d5d4a03d3ull},
	    {"800x600 reduced by 3", 800, 600, false, 0xe3dd036995c09468ull},
	};
	for (const Case &c : cases) {
		Pointer p(c.width, c.height, c.aspect);
		playPointer(p);
		EXPECT_EQ(c.want, p.hash()) << c.name << ": 0x" << std::hex << p.hash();
	}
}

} // namespace sdl_frame_pin_test
