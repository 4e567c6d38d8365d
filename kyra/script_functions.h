// The 155 script functions in slot order: G the game-state functions, D the drawing, movie
// and text functions, S the functions that only warn, X the empty slots (cmd_dummy).
#ifndef KYRA_SCRIPT_FUNCTIONS_H
#define KYRA_SCRIPT_FUNCTIONS_H

// Holds the list of script functions as one macro that takes four other macros and applies one of
// them to each name. The position of a name is the number that byte code uses to call it, so the
// list fixes both the numbering and the kind of each function. A user defines a macro per kind,
// expands the list and undefines them again. script_v1.cpp does this three times: for the table of
// member pointers, for the table of names, and for the bodies of the S functions. Keeping one list
// is what holds these in step.
#define KYRA_SCRIPT_FUNCTIONS(G, D, S, X) \
	/* 0 */ S(cmd_magicInMouseItem) D(cmd_characterSays) S(cmd_pauseTicks) D(cmd_drawSceneAnimShape) \
	G(cmd_queryGameFlag) G(cmd_setGameFlag) G(cmd_resetGameFlag) S(cmd_runNPCScript) \
	G(cmd_setSpecialExitList) G(cmd_blockInWalkableRegion) \
	/* 10 */ G(cmd_blockOutWalkableRegion) G(cmd_walkPlayerToPoint) G(cmd_dropItemInScene) \
	D(cmd_drawAnimShapeIntoScene) G(cmd_createMouseItem) S(cmd_savePageToDisk) D(cmd_sceneAnimOn) \
	D(cmd_sceneAnimOff) G(cmd_getElapsedSeconds) G(cmd_mouseIsPointer) \
	/* 20 */ G(cmd_destroyMouseItem) D(cmd_runSceneAnimUntilDone) S(cmd_fadeSpecialPalette) \
	S(cmd_playAdlibSound) S(cmd_playAdlibScore) G(cmd_phaseInSameScene) G(cmd_setScenePhasingFlag) \
	G(cmd_resetScenePhasingFlag) G(cmd_queryScenePhasingFlag) S(cmd_sceneToDirection) \
	/* 30 */ G(cmd_setBirthstoneGem) G(cmd_placeItemInGenericMapScene) G(cmd_setBrandonStatusBit) \
	G(cmd_pauseSeconds) G(cmd_getCharactersLocation) S(cmd_runNPCSubscript) S(cmd_magicOutMouseItem) \
	D(cmd_internalAnimOn) G(cmd_forceBrandonToNormal) S(cmd_poisonDeathNow) \
	/* 40 */ G(cmd_setScaleMode) D(cmd_openWSAFile) D(cmd_closeWSAFile) D(cmd_runWSAFromBeginningToEnd) \
	D(cmd_displayWSAFrame) G(cmd_enterNewScene) G(cmd_setSpecialEnterXAndY) S(cmd_runWSAFrames) \
	G(cmd_popBrandonIntoScene) D(cmd_restoreAllObjectBackgrounds) \
	/* 50 */ S(cmd_setCustomPaletteRange) S(cmd_loadPageFromDisk) D(cmd_customPrintTalkString) \
	D(cmd_restoreCustomPrintBackground) D(cmd_hideMouse) D(cmd_showMouse) G(cmd_getCharacterX) \
	G(cmd_getCharacterY) G(cmd_changeCharactersFacing) D(cmd_copyWSARegion) \
	/* 60 */ D(cmd_printText) G(cmd_random) S(cmd_loadSoundFile) D(cmd_displayWSAFrameOnHidPage) \
	D(cmd_displayWSASequentialFrames) G(cmd_drawCharacterStanding) D(cmd_internalAnimOff) \
	G(cmd_changeCharactersXAndY) S(cmd_clearSceneAnimatorBeacon) S(cmd_querySceneAnimatorBeacon) \
	/* 70 */ S(cmd_refreshSceneAnimator) G(cmd_placeItemInOffScene) G(cmd_wipeDownMouseItem) \
	G(cmd_placeCharacterInOtherScene) G(cmd_getKey) S(cmd_specificItemInInventory) \
	G(cmd_popMobileNPCIntoScene) S(cmd_mobileCharacterInScene) S(cmd_hideMobileCharacter) \
	S(cmd_unhideMobileCharacter) \
	/* 80 */ G(cmd_setCharactersLocation) G(cmd_walkCharacterToPoint) D(cmd_specialEventDisplayBrynnsNote) \
	D(cmd_specialEventRemoveBrynnsNote) S(cmd_setLogicPage) S(cmd_fatPrint) \
	D(cmd_preserveAllObjectBackgrounds) D(cmd_updateSceneAnimations) D(cmd_sceneAnimationActive) \
	G(cmd_setCharactersMovementDelay) \
	/* 90 */ G(cmd_getCharactersFacing) D(cmd_bkgdScrollSceneAndMasksRight) S(cmd_dispelMagicAnimation) \
	S(cmd_findBrightestFireberry) S(cmd_setFireberryGlowPalette) S(cmd_setDeathHandlerFlag) \
	S(cmd_drinkPotionAnimation) S(cmd_makeAmuletAppear) S(cmd_drawItemShapeIntoScene) \
	G(cmd_setCharactersCurrentFrame) \
	/* 100 */ S(cmd_waitForConfirmationMouseClick) S(cmd_pageFlip) S(cmd_setSceneFile) \
	G(cmd_getItemInMarbleVase) G(cmd_setItemInMarbleVase) S(cmd_addItemToInventory) S(cmd_intPrint) \
	S(cmd_shakeScreen) S(cmd_createAmuletJewel) D(cmd_setSceneAnimCurrXY) \
	/* 110 */ S(cmd_poisonBrandonAndRemaps) S(cmd_fillFlaskWithWater) S(cmd_getCharactersMovementDelay) \
	S(cmd_getBirthstoneGem) G(cmd_queryBrandonStatusBit) S(cmd_playFluteAnimation) \
	S(cmd_playWinterScrollSequence) S(cmd_getIdolGem) G(cmd_setIdolGem) G(cmd_totalItemsInScene) \
	/* 120 */ S(cmd_restoreBrandonsMovementDelay) G(cmd_setMousePos) G(cmd_getMouseState) \
	G(cmd_setEntranceMouseCursorTrack) G(cmd_itemAppearsOnGround) S(cmd_setNoDrawShapesFlag) \
	S(cmd_fadeEntirePalette) S(cmd_itemOnGroundHere) S(cmd_queryCauldronState) S(cmd_setCauldronState) \
	/* 130 */ S(cmd_queryCrystalState) S(cmd_setCrystalState) S(cmd_setPaletteRange) \
	S(cmd_shrinkBrandonDown) S(cmd_growBrandonUp) S(cmd_setBrandonScaleXAndY) S(cmd_resetScaleMode) \
	S(cmd_getScaleDepthTableValue) S(cmd_setScaleDepthTableValue) D(cmd_message) \
	/* 140 */ S(cmd_checkClickOnNPC) S(cmd_getFoyerItem) S(cmd_setFoyerItem) G(cmd_setNoItemDropRegion) \
	S(cmd_walkMalcolmOn) X(cmd_dummy) S(cmd_setPlayingLoop) S(cmd_brandonToStoneSequence) \
	S(cmd_brandonHealingSequence) X(cmd_dummy) \
	/* 150 */ S(cmd_pauseMusicSeconds) S(cmd_resetMaskRegion) G(cmd_setPaletteChangeFlag) S(cmd_fillRect) \
	X(cmd_dummy)

#endif
