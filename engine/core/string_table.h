#pragma once
// The user-visible texts of the engine, kept in one table. Written in UTF-8 in the
// source and converted to GBK once, on first use. Add a text by adding its id here
// (in its subsystem's group) and its text in string_table.cpp.

#include <string>

namespace nq {

enum class TextId : int {
    // Message box captions and common texts
    ErrorCaption,           // "错误"
    WarningCaption,         // "警告"
    InformationCaption,     // "提示"
    Ok,                     // "确认"
    Cancel,                 // "取消"

    // Templates
    UnsupportedTemplate,    // "不支持的NQF格式"
    MissingComponentsHead,  // "Opened report contains the following non-plugged components:"
    MissingComponentsTail,  // "Use appropriate component from NQ component palette"

    // Printer and paper model
    VirtualPrinter,         // "虚拟打印机"
    DefaultBin,             // "缺省"
    CustomPaper,            // "自定义"

    // Report building
    PreparingReport,        // "正在准备报表"
    FirstPassPrefix,        // "进行第一次处理:"
    PagePrefix,             // "正在处理页:"
    PageOfTotal,            // "从"
    CalcErrorHead,          // "计算时发生错误"
    ReportLabel,            // "报表:"
    ObjectLabel,            // "对象:"

    // Band type captions, in band type order (report title .. none)
    BandReportTitle,
    BandReportSummary,
    BandPageHeader,
    BandPageFooter,
    BandMasterHeader,
    BandMasterData,
    BandMasterFooter,
    BandDetailHeader,
    BandDetailData,
    BandDetailFooter,
    BandSubDetailHeader,
    BandSubDetailData,
    BandSubDetailFooter,
    BandOverlay,
    BandColumnHeader,
    BandColumnFooter,
    BandGroupHeader,
    BandGroupFooter,
    BandCrossHeader,
    BandCrossData,
    BandCrossFooter,
    BandChild,
    BandNone,

    // Print entry
    ReportCallFailed,       // "报表调用失败!"

    // Drawing of report objects
    EmptyPictureCaption,    // "[图片]"

    // Expressions and values
    InvalidVariantOperation,
    InvalidVariantConversion,
    ArithmeticOverflow,
    DivisionByZero,
    InvalidFloatValue,      // "'%s' is not a valid floating point value"
    InvalidIntegerValue,
    InvalidDateValue,
    InvalidTimeValue,
    InvalidExpression,
    ExpressionTooComplex,
    ExpressionTooDeep,
    UnclosedBracket,
    SymbolNotDefined,       // "符号没定义"

    // Display formats: the predefined date, time and boolean layouts (kinds 0-3)
    DatePattern0,
    DatePattern1,
    DatePattern2,
    DatePattern3,
    TimePattern0,
    TimePattern1,
    TimePattern2,
    TimePattern3,
    BooleanPattern0,
    BooleanPattern1,
    BooleanPattern2,
    BooleanPattern3,
    FormatTooLong,

    // Script compiler
    ScriptErrorAt,          // "Line %s: ", %s being line/column
    NeedSemicolonOrEnd,
    NeedThen,
    NeedSemicolonOrUntil,
    NeedDo,
    NeedTo,
    GotoLabelNotNumber,
    NeedAssignment,
    NeedCloseParen,
    NeedCloseBracket,
    NeedCommaOrCloseParen,
    ScriptTooLong,
    TooManyLabels,
    InvalidCompiledScript,

    // Function catalogue: categories, then each entry's description in registration order
    FnCategoryAggregate,
    FnCategoryDateTime,
    FnCategoryString,
    FnCategoryOther,
    FnCategoryMath,
    FnCategoryLogic,
    FnCategoryInterpreter,
    FnCategoryAll,          // "所有函数"
    FnAvg,
    FnCount,
    FnDayof,
    FnFormatdatetime,
    FnFormatfloat,
    FnFormattext,
    FnInput,
    FnLength,
    FnLowercase,
    FnMax,
    FnMin,
    FnMonthof,
    FnNamecase,
    FnStrtodate,
    FnStrtotime,
    FnStrtormb,
    FnSum,
    FnTrim,
    FnUppercase,
    FnYearof,
    FnMaxnum,
    FnMinnum,
    FnPos,
    FnMessagebox,
    FnIf,
    FnCopy,
    FnMod,
    FnStr,
    FnNot,
    FnAnd,
    FnOr,
    FnRound,
    FnFrac,
    FnInt,
    FnTrue,
    FnFalse,
    FnPageno,
    FnDate,
    FnTime,
    FnLineno,
    FnLinethroughno,
    FnColumnno,
    FnTotalpages,
    FnMrok,
    FnMrcancel,
    FnCury,
    FnFreespace,
    FnFinalpass,
    FnPageheight,
    FnPagewidth,
    FnProgress,
    FnModalresult,
    FnStopreport,
    FnNewpage,
    FnNewcolumn,
    FnShowband,
    FnInc,
    FnDec,

    Count
};

// The text in GBK.
const std::string& text(TextId id);
// The text as written in the source (UTF-8), for tools and tests.
const char* textUtf8(TextId id);

} // namespace nq
