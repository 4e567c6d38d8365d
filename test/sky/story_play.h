// The real release played through in stretches, as a player plays it: each stretch starts
// from the save the play of the one before made in the same test run, played first when it
// was not.
#ifndef TEST_SKY_STORY_PLAY_H
#define TEST_SKY_STORY_PLAY_H

#include "sky/control.h"
#include "sky/debugger.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"

#include "audio_system.h"
#include "play_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SkyTest {

class StoryPlay : public PlayFixture {
protected:
	// The stretches in the order of the game, each named by where it ends.
	enum Stretch {
		kToTheUpperLevels, // the ledge, the factory floor, Joey's body, the furnace: screen 6
		kOutOfTheStoreroom, // the factory, the welder's shell, the storeroom's putty
		kDownToTheMiddleLevel, // the power room, the cable, the lift down: screen 29
		kAnitasJammer, // the magazine, the ticket, Lamb's tour, the jammer: screen 14
		kTheSchriebmannPort, // Burke's hologram and surgery: screen 27
		kTheGrapplingHook, // Anchor's call, the statue's anchor, the cable: screen 25
		kIntoSecurityServices, // the swing from the first ledge, Reich's locker: screen 10
		kIntoLincSpace, // Lamb's file adjusted at the terminal, the LINC chair: screen 90
		kTheSpecialStatus, // the code breakers' bridges, the persona, all sectors: screen 9
		kDownToGroundLevel, // the lift of the middle level that wants that status: screen 31
		kTheClubsMembership, // Mrs Piermont's sponsor, her dog's biscuits: the club, screen 36
		kAnitasBody, // the see-saw, the dog in the lake, the cathedral: screen 40
		kTheOldSubway, // the shed's lock slipped with the card, the secateurs: screen 34
		kAnitasCard, // back up to the reactor, a rad-suit on, her card in its core: screen 31
		kAnitasMessage, // LINC space on her card, the eye blinded, her hologram: screen 31
		kEduardosTalk, // the dandelions' colour, Anita's contact, the virus: screen 32
		kHobbinsTrial, // the court, Foster for the defence, the band stopped: screen 30
		kTheWineCellar, // the jukebox, Colston's glass, Burke's prints, the plate: screen 37
		kUnderTheCity, // the cellar's grill, the old subway's tunnels, the light: screen 67
		kTheRepairRobotsDoor, // the vein pierced, its mender's door taken: screen 68
		kJoeyTheMedicalRobot, // Joey's board in the medical robot at its charger: screen 71
		kNumStretches
	};

	void TearDown() override {
		_system.afterTick = nullptr;
		_pump.reset();
		EngineFixture::TearDown();
	}

	// The game from its start, with text in place of speech, as the control panel sets it:
	// the player reads what is said and acts as soon as the game lets him.
	void startPlaying() {
		set("path", linkData());
		set("savepath", _linked->path());
		TestSupport::RecordingSystem &audio = *static_cast<TestSupport::RecordingSystem *>(OSystem::instance());
		audio.soundAvailable = true;
		_engine.reset(new Sky::SkyEngine(_detector.get(), &_system));
		ASSERT_EQ(_engine->init(*_detector), 0);
		_engine->control()->messageHook = [this](const char *m) { _messages.push_back(m); };
		_engine->logic()->random().setSeed(1);
		Sky::SkyEngine::_systemVars.flags =
		    (Sky::SkyEngine::_systemVars.flags & ~Sky::kFlagAllowSpeech) | Sky::kFlagAllowText;
		// Sound effects end only when the mixer plays them, as the audio thread would.
		_pump.reset(new AudioPump(_system, audio));
		std::function<void()> mix = _system.afterTick;
		_system.afterTick = [this, mix]() {
			mix();
			if (_releaseAt && _system.millis >= _releaseAt) {
				_releaseAt = 0;
				_system.pushMouse(OSystem::kEventLButtonUp, _lastX, _lastY);
			}
			// A frame that sleeps for seconds waits for input it will never get (unless it
			// plays a sequence over the screen, as Foster's swing does): the test lets the
			// button go to get on, and the step fails. The time a sequence plays is not
			// counted, for the frame that waits for its end goes on once it has ended.
			if (_engine->screen()->sequenceRunning())
				_frameStart = _system.millis;
			else if (_system.millis - _frameStart > 5000 && _system.events.empty()) {
				_stuck++;
				_system.pushMouse(OSystem::kEventLButtonUp, _lastX, _lastY);
			}
		};
		_system.pushKey(27, 27);
		_engine->startGame();
		settle();
	}

	// The game as the stretch before left it: its save restored (the stretch is played
	// first when this run has not played it yet) into the running game, or a new one.
	::testing::AssertionResult resumeAfter(Stretch before) {
		if (!saves().count(before)) {
			(this->*kPlays[before])();
			if (::testing::Test::HasFatalFailure() || !saves().count(before))
				return ::testing::AssertionFailure() << "stretch " << before << " did not play through";
		}
		if (!_engine) {
			startPlaying();
			if (::testing::Test::HasFatalFailure())
				return ::testing::AssertionFailure() << "the game did not start";
		}
		const std::vector<byte> &block = saves()[before];
		if (_engine->control()->parseSaveData(block.data(), (uint32)block.size()) != Sky::Control::kGameRestored)
			return ::testing::AssertionFailure() << "the save of stretch " << before << " does not restore";
		// The same chances whether the stretch before was played in this test or earlier.
		_engine->logic()->random().setSeed(2 + before);
		if (!settle())
			return ::testing::AssertionFailure() << "the player never got the pointer after the restore";
		return ::testing::AssertionSuccess();
	}
	// The game as it stands now starts the next stretch.
	void keep(Stretch done) {
		std::vector<byte> block(Sky::Control::kMaxSaveBlock);
		const uint32 size = _engine->control()->buildSaveBlock(block.data());
		ASSERT_GT(size, 0u);
		block.resize(size);
		saves()[done] = block;
	}

	// The plays, each in the test file of its part of the game.
	void playToTheUpperLevels();
	void playOutOfTheStoreroom();
	void playDownToTheMiddleLevel();
	void playToAnitasJammer();
	void playToTheSchriebmannPort();
	void playToTheGrapplingHook();
	void playIntoSecurityServices();
	void playIntoLincSpace();
	void playToTheSpecialStatus();
	void playDownToGroundLevel();
	void playToTheClubsMembership();
	void playToAnitasBody();
	void playToTheOldSubway();
	void playToAnitasCard();
	void playToAnitasMessage();
	void playToEduardosTalk();
	void playToHobbinsTrial();
	void playToTheWineCellar();
	void playUnderTheCity();
	void playThroughTheRepairRobotsDoor();
	void playToJoeyTheMedicalRobot();

	// The objects the menu bar shows when opened, then closed again.
	std::vector<std::string> inventory() {
		point(160, 0);
		frames(2);
		std::vector<std::string> names;
		for (const std::string &item : held())
			if (shown(item.c_str()))
				names.push_back(item);
		point(160, 100);
		frames(5);
		return names;
	}
	// Takes the object from the menu bar and uses it on the one the name shows.
	::testing::AssertionResult useOn(const char *item, const char *name) {
		::testing::AssertionResult taken = take(item);
		if (!taken)
			return taken;
		return click(name, false);
	}
	// Clicks on someone until the talk with him offers lines to choose, as a player clicks
	// again on someone who walked away from the first click.
	::testing::AssertionResult talkTo(const char *name) {
		for (int tries = 0; tries < 3 && cpt(Sky::kCptFoster)->logic != kLogicChoose; tries++) {
			const ::testing::AssertionResult clicked = click(name, true);
			if (!clicked)
				return clicked;
		}
		if (cpt(Sky::kCptFoster)->logic != kLogicChoose)
			return ::testing::AssertionFailure() << "no talk with " << name;
		return ::testing::AssertionSuccess();
	}
	// The lifts, on Foster's card, from ground level up to the factory's, on the upper level,
	// and from there down again.
	::testing::AssertionResult liftsUpToTheFactory() {
		const char *const steps[][2] = {{"citycard_menu", "sc31_lift_slot"}, {nullptr, "sc31_lift"},
		                                {nullptr, "right_exit_28"},          {"citycard_menu", "s29_card_slot"},
		                                {nullptr, "lift_29"}};
		return rideLifts(steps, 7);
	}
	::testing::AssertionResult liftsDownToGroundLevel() {
		const char *const steps[][2] = {{"citycard_menu", "s7_card_slot"}, {nullptr, "lift_s7"},
		                                {nullptr, "left_exit_29"},         {"citycard_menu", "slot_28"},
		                                {nullptr, "lift_28"}};
		return rideLifts(steps, 31);
	}
	template <size_t N>
	::testing::AssertionResult rideLifts(const char *const (&steps)[N][2], uint32 screen) {
		for (const auto &step : steps) {
			const ::testing::AssertionResult done = step[0] ? useOn(step[0], step[1]) : click(step[1], false);
			if (!done)
				return done;
		}
		if (var(Sky::kVarScreen) != screen)
			return ::testing::AssertionFailure() << "the lifts led to screen " << var(Sky::kVarScreen);
		return ::testing::AssertionSuccess();
	}
	// A key of a LINC terminal's pad, by the digit it shows: its buttons run 1-9, then 0.
	::testing::AssertionResult terminalKey(int digit) {
		const std::string button = "button_" + std::to_string(digit ? digit - 1 : 9);
		return click(button.c_str(), false);
	}
	// Runs the game until the named object is not on the screen, then until the player may act.
	::testing::AssertionResult waitGone(const char *name, int limit = 6000) {
		for (int i = 0; i < limit && shown(name) && !Sky::SkyEngine::_systemVars.quitGame; i++)
			frame();
		if (shown(name))
			return ::testing::AssertionFailure() << name << " never left";
		if (!settle())
			return ::testing::AssertionFailure() << "the player never got the pointer back when " << name << " left";
		return ::testing::AssertionSuccess();
	}
	// Runs the game until the named object has left the screen and come back.
	::testing::AssertionResult awayAndBack(const char *name, int limit = 6000) {
		for (int i = 0; i < limit && shown(name) && !Sky::SkyEngine::_systemVars.quitGame; i++)
			frame();
		if (shown(name))
			return ::testing::AssertionFailure() << name << " never left";
		return waitFor(name, limit);
	}

	// Script variables the plays watch: the surge test buttons held down (1: one of them),
	// the power of the lift between the upper and middle levels, and Burke's work on Foster
	// (the value once the Schriebmann port is fitted), Anchor away on his call,
	// Lamb's card, refused by the lift once his file is adjusted, the rad-suit on Foster,
	// Anita's message heard in LINC space, the court's door open to him, the club's band
	// playing, Colston at his table, and Colston's prints on Foster's thumb.
	enum {
		kVarSurgeButtons = 426,
		kVarLiftPower = 445,
		kVarBurke = 256,
		kVarAnchorAway = 467,
		kVarLambsCard = 281,
		kVarRadSuitOn = 460,
		kVarAnitasMessage = 337,
		kVarCourtDoor = 788,
		kVarBandPlaying = 804,
		kVarColstonAtTable = 805,
		kVarColstonsPrints = 787
	};
	static constexpr uint32 kBurkeFittedThePort = 42, kLambsCardRefused = 69;
	// The tanks' program crashed by the virus, the organism's tissue (1: taken, 2: fed to it),
	// and what the tongs hold.
	enum { kVarTankProgramCrashed = 706, kVarTissue = 707, kVarTongs = 708 };
	static constexpr uint32 kTongsHoldFrozenTissue = 3;

	std::unique_ptr<AudioPump> _pump;
	uint32 _releaseAt = 0; // virtual time at which the left button goes up, 0 for none

private:
	// The saves the stretches made in this run, by stretch.
	static std::map<int, std::vector<byte>> &saves() {
		static std::map<int, std::vector<byte>> made;
		return made;
	}
	static constexpr void (StoryPlay::*kPlays[kNumStretches])() = {
	    &StoryPlay::playToTheUpperLevels, &StoryPlay::playOutOfTheStoreroom, &StoryPlay::playDownToTheMiddleLevel,
	    &StoryPlay::playToAnitasJammer, &StoryPlay::playToTheSchriebmannPort, &StoryPlay::playToTheGrapplingHook,
	    &StoryPlay::playIntoSecurityServices, &StoryPlay::playIntoLincSpace, &StoryPlay::playToTheSpecialStatus,
	    &StoryPlay::playDownToGroundLevel, &StoryPlay::playToTheClubsMembership,
	    &StoryPlay::playToAnitasBody, &StoryPlay::playToTheOldSubway, &StoryPlay::playToAnitasCard,
	    &StoryPlay::playToAnitasMessage, &StoryPlay::playToEduardosTalk, &StoryPlay::playToHobbinsTrial,
	    &StoryPlay::playToTheWineCellar, &StoryPlay::playUnderTheCity, &StoryPlay::playThroughTheRepairRobotsDoor,
	    &StoryPlay::playToJoeyTheMedicalRobot};

protected:
	// The debugger's section jump, into the start the game gives the section (the objects
	// Foster holds and what is done by then): LINC space is also played on from there.
	::testing::AssertionResult enterSection(int section) {
		if (!_engine) {
			startPlaying();
			if (::testing::Test::HasFatalFailure())
				return ::testing::AssertionFailure() << "the game did not start";
		}
		_engine->debugger()->runLine(("section " + std::to_string(section)).c_str());
		_engine->logic()->random().setSeed(20 + section);
		if (!settle())
			return ::testing::AssertionFailure() << "the player never got the pointer in section " << section;
		return ::testing::AssertionSuccess();
	}
	// The stretches on from Joey's board in the medical robot, in the order of the game, and
	// those played on from the jump into LINC space.
	enum LateStretch {
		kTheGrillLoosened, // the cover's code, the bar: screen 70
		kTheAndroidsFall, // Joey's report, the nutrient tank's tap, the grill: screen 72
		kGallaghersCard, // the research area's door opened, Gallagher and Joey dead: screen 73
		kJoeyAsKen, // the tongs, Joey's board and data in an android's body: screen 76
		kThroughTheHandLock, // two hands at once on the lock of the big door: screen 78
		kIntoLincSpaceBelow, // the pipes down to the organism, then the interface: screen 90
		kTheCarpetBag, // in LINC space from its section's start, the bag's programs: screen 92
		kThePasswords, // the ball's compressed data, decompressed, over the slabs: screen 93
		kThePhoenix, // the bust's program and the book's document, decrypted: screen 93
		kPastTheEyes, // as Gallagher, from the interface below: both eyes blinded: screen 95
		kTheTuningFork, // round to the first room's walkway, its fork taken: screen 90
		kTheVirus, // the crusader struck down, the crystal shattered, the virus taken: screen 96
		kTheOrganismFed, // the virus run at the tanks' console, frozen tissue fed: screen 80
		kTheFather, // the rope tied above, the swing across to the father: screen 81
		kTheEnd, // Joey in the chair, the father's death, the farewells: screen 85
		kNumLateStretches
	};
	void playToTheGrillLoosened();
	void playToTheAndroidsFall();
	void playToGallaghersCard();
	void playToJoeyAsKen();
	void playThroughTheHandLock();
	void playIntoLincSpaceBelow();
	void playToTheCarpetBag();
	void playToThePasswords();
	void playToThePhoenix();
	void playPastTheEyes();
	void playToTheTuningFork();
	void playToTheVirus();
	void playToTheOrganismFed();
	void playToTheFather();
	void playToTheEnd();
	// The game as the late stretch before left it, as resumeAfter above gives it.
	::testing::AssertionResult resumeAfter(LateStretch before) {
		const int made = kNumStretches + 1 + before;
		if (!saves().count(made)) {
			(this->*kLatePlays[before])();
			if (::testing::Test::HasFatalFailure() || !saves().count(made))
				return ::testing::AssertionFailure() << "late stretch " << before << " did not play through";
		}
		saves()[kNumStretches] = saves()[made];
		const ::testing::AssertionResult resumed = resumeAfter(kNumStretches);
		saves().erase(kNumStretches);
		_engine->logic()->random().setSeed(30 + before);
		return resumed;
	}
	// The game as it stands now starts the next late stretch: its save is kept after those
	// of the stretches above.
	void keep(LateStretch done) {
		keep(kNumStretches);
		saves()[kNumStretches + 1 + done] = std::move(saves()[kNumStretches]);
		saves().erase(kNumStretches);
	}

private:
	static constexpr void (StoryPlay::*kLatePlays[kNumLateStretches])() = {&StoryPlay::playToTheGrillLoosened,
	                                                                      &StoryPlay::playToTheAndroidsFall,
	                                                                      &StoryPlay::playToGallaghersCard,
	                                                                      &StoryPlay::playToJoeyAsKen,
	                                                                      &StoryPlay::playThroughTheHandLock,
	                                                                      &StoryPlay::playIntoLincSpaceBelow,
	                                                                      &StoryPlay::playToTheCarpetBag,
	                                                                      &StoryPlay::playToThePasswords,
	                                                                      &StoryPlay::playToThePhoenix,
	                                                                      &StoryPlay::playPastTheEyes,
	                                                                      &StoryPlay::playToTheTuningFork,
	                                                                      &StoryPlay::playToTheVirus,
	                                                                      &StoryPlay::playToTheOrganismFed,
	                                                                      &StoryPlay::playToTheFather,
	                                                                      &StoryPlay::playToTheEnd};
};

} // End of namespace SkyTest

#endif
