#pragma once
// The enumerations and bit sets shared by report objects, pages and the report: stored in
// templates, read by scripts and shown by the inspector with these very names.

#include <cstdint>
#include <string>

namespace nq {

// Colours are 0x00BBGGRR, 0x80000000 + index for a system colour, or clNone.
inline constexpr int32_t clNone = 0x1FFFFFFF;
inline constexpr int32_t clBtnFace = int32_t(0x8000000F);
inline constexpr int32_t clBlack = 0x000000;
inline constexpr int32_t clWhite = 0xFFFFFF;

// Object type codes: the first byte of an object record.
inline constexpr uint8_t otMemo = 0;
inline constexpr uint8_t otPicture = 1;
inline constexpr uint8_t otBand = 2;
inline constexpr uint8_t otSubReport = 3;
inline constexpr uint8_t otLine = 4;
inline constexpr uint8_t otAddIn = 10;

// Flags of every object (text objects use all of them).
inline constexpr uint16_t flStretched = 1;
inline constexpr uint16_t flWordWrap = 2;
inline constexpr uint16_t flWordBreak = 4;
inline constexpr uint16_t flAutoWidth = 8;
inline constexpr uint16_t flTextOnly = 16;
inline constexpr uint16_t flSuppress = 32;
inline constexpr uint16_t flHideZeros = 64;
inline constexpr uint16_t flUnderlines = 128;
inline constexpr uint16_t flWantHook = 0x8000; // receives ObjectPrinted

// Flags of picture objects.
inline constexpr uint16_t flPictStretched = 1;
inline constexpr uint16_t flPictCenter = 2;
inline constexpr uint16_t flPictKeepAspect = 4;

// Flags of band objects.
inline constexpr uint16_t flBandStretched = 1;
inline constexpr uint16_t flBandFormNewPage = 2;
inline constexpr uint16_t flBandPrintIfSubsetEmpty = 4;
inline constexpr uint16_t flBandBreaked = 8;
inline constexpr uint16_t flBandOnFirstPage = 16;
inline constexpr uint16_t flBandOnLastPage = 32;
inline constexpr uint16_t flBandRepeatHeader = 64;
inline constexpr uint16_t flBandPrintChildIfInvisible = 128;
inline constexpr uint16_t flBandAutoAppendBlank = 256;

// Frame lines (FrameTyp).
inline constexpr uint16_t nqftNone = 0;
inline constexpr uint16_t nqftRight = 1;
inline constexpr uint16_t nqftBottom = 2;
inline constexpr uint16_t nqftLeft = 4;
inline constexpr uint16_t nqftTop = 8;
inline constexpr uint16_t nqftDiagonal = 32;       // top-left to bottom-right
inline constexpr uint16_t nqftDiagonalHalves = 64; // top-left to the middles of bottom and right

// Line styles (FrameStyle).
inline constexpr uint16_t psSolid = 0;
inline constexpr uint16_t psDash = 1;
inline constexpr uint16_t psDot = 2;
inline constexpr uint16_t psDashDot = 3;
inline constexpr uint16_t psDashDotDot = 4;
inline constexpr uint16_t psDouble = 5;

// Alignment of text objects: bits 0-1 horizontal, bit 2 rotated, bits 3-4 vertical.
inline constexpr uint32_t nqtaLeft = 0;
inline constexpr uint32_t nqtaRight = 1;
inline constexpr uint32_t nqtaCenter = 2;
inline constexpr uint32_t nqtaJustify = 3;
inline constexpr uint32_t nqtaVertical = 4;
inline constexpr uint32_t nqtaTop = 0;
inline constexpr uint32_t nqtaMiddle = 8;
inline constexpr uint32_t nqtaDown = 16;
inline constexpr uint32_t nqtaHorizontalMask = 3;
inline constexpr uint32_t nqtaVerticalMask = 24;

// Placement of an object inside its band (BandAlign).
inline constexpr uint8_t baNone = 0;
inline constexpr uint8_t baLeft = 1;
inline constexpr uint8_t baRight = 2;
inline constexpr uint8_t baCenter = 3;
inline constexpr uint8_t baWidth = 4;
inline constexpr uint8_t baBottom = 5;
inline constexpr uint8_t baTop = 6;

// What a picture's database field holds (BlobType).
inline constexpr uint8_t btBMP = 0;
inline constexpr uint8_t btJPG = 1;
inline constexpr uint8_t btICO = 2;
inline constexpr uint8_t btWMF = 3;

// Designer restrictions.
inline constexpr uint16_t nqrfDontEditMemo = 1;
inline constexpr uint16_t nqrfDontEditScript = 2;
inline constexpr uint16_t nqrfDontEditContents = 4;
inline constexpr uint16_t nqrfDontModify = 8;
inline constexpr uint16_t nqrfDontSize = 16;
inline constexpr uint16_t nqrfDontMove = 32;
inline constexpr uint16_t nqrfDontDelete = 64;

// Font style as templates store it, scripts see it and the canvas takes it.
inline constexpr int fsItalic = 1;
inline constexpr int fsBold = 2;
inline constexpr int fsUnderline = 4;
inline constexpr int fsStrikeOut = 8;

// Band types, kept in the low 7 bits of a band object's FrameTyp.
enum TnqBandType : uint8_t {
    btReportTitle = 0,
    btReportSummary = 1,
    btPageHeader = 2,
    btPageFooter = 3,
    btMasterHeader = 4,
    btMasterData = 5,
    btMasterFooter = 6,
    btDetailHeader = 7,
    btDetailData = 8,
    btDetailFooter = 9,
    btSubDetailHeader = 10,
    btSubDetailData = 11,
    btSubDetailFooter = 12,
    btOverlay = 13,
    btColumnHeader = 14,
    btColumnFooter = 15,
    btGroupHeader = 16,
    btGroupFooter = 17,
    btCrossHeader = 18,
    btCrossData = 19,
    btCrossFooter = 20,
    btChild = 21,
    btNone = 22,
};
inline constexpr int kBandTypeCount = 23;

// The caption shown for a band type ("报表标题" ... "无"); "无" for codes out of range.
const std::string& bandTypeCaption(int bandType);

// Pages.
inline constexpr uint8_t ptReport = 0;
inline constexpr uint8_t ptDialog = 1;

inline constexpr uint8_t bsSizeable = 2;
inline constexpr uint8_t bsDialog = 3;

inline constexpr uint8_t poDesigned = 0;
inline constexpr uint8_t poScreenCenter = 4;

inline constexpr uint8_t poPortrait = 0;
inline constexpr uint8_t poLandscape = 1;

inline constexpr int32_t kCustomPaperCode = 256;

// The report component.
enum TnqReportType : uint8_t { rtSimple, rtMultiple };

enum TnqPreviewZoom : uint8_t { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };

enum TnqPreviewButton : uint16_t {
    pbZoom = 1,
    pbLoad = 2,
    pbSave = 4,
    pbPrint = 8,
    pbFind = 16,
    pbHelp = 32,
    pbExit = 64,
    pbPageSetup = 128,
};
using TnqPreviewButtons = uint16_t;

} // namespace nq
