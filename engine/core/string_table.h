#pragma once
// The user-visible texts of the engine, kept in one table. Written in UTF-8 in the
// source and converted to GBK once, on first use. Add a text by adding its id here
// (in its subsystem's group) and its text in string_table.cpp.

#include <string>

namespace nq {

enum class TextId : int {
    // Message box captions and common texts
    ErrorCaption,       // "错误"
    WarningCaption,     // "警告"
    InformationCaption, // "提示"
    Ok,                 // "确认"
    Cancel,             // "取消"

    // Templates
    UnsupportedTemplate,   // "不支持的NQF格式"
    MissingComponentsHead, // "Opened report contains the following non-plugged components:"
    MissingComponentsTail, // "Use appropriate component from NQ component palette"

    // Printer and paper model
    VirtualPrinter, // "虚拟打印机"
    DefaultBin,     // "缺省"
    CustomPaper,    // "自定义"

    // Report building
    PreparingReport, // "正在准备报表"
    FirstPassPrefix, // "进行第一次处理:"
    PagePrefix,      // "正在处理页:"
    PageOfTotal,     // "从"
    CalcErrorHead,   // "计算时发生错误"
    ReportLabel,     // "报表:"
    ObjectLabel,     // "对象:"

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

    // Dialog pages and their controls, the print form's menus
    HintLabelControl,       // "放置 Label 控件"
    HintEditControl,        // "放置 Edit 控件"
    HintMemoControl,        // "放置 Memo 控件"
    HintButtonControl,      // "放置 Button 控件"
    HintCheckBoxControl,    // "放置 CheckBox 控件"
    HintRadioButtonControl, // "放置 RadioButton 控件"
    HintListBoxControl,     // "放置 ListBox 控件"
    HintComboBoxControl,    // "放置 ComboBox 控件"
    HintDateEditControl,    // "放置 DateEdit 控件"
    ControlFontName,        // "宋体"
    LongDateYear,           // "年"
    LongDateMonth,          // "月"
    LongDateDay,            // "日"
    DialogPageNeedsUser, // "对话页需要用户输入, 但既没有回答也没有保存的值: "
    PrintFormMenuFile,   // "文件"
    PrintFormMenuPageSetup,  // "页面设置..."
    PrintFormMenuPreview,    // "打印预览"
    PrintFormMenuPrint,      // "打印"
    PrintFormMenuExit,       // "退出"
    PrintFormMenuAuthor,     // "制作人"
    PrintFormMenuHelp,       // "帮助"
    PrintFormToolPrintSetup, // "    打印设置    "

    // Preview, print dialog, print job and text search
    PreviewCaption,     // "预览"
    PreviewPageLabel,   // "页"
    HintZoom,           // "放缩"
    HintZoom100,        // "100%显示"
    HintOnePage,        // "整页显示"
    HintPageWidth,      // "页宽显示"
    HintFirstPage,      // "第一页"
    HintPriorPage,      // "上一页"
    HintNextPage,       // "下一页"
    HintLastPage,       // "最后一页"
    HintOpen,           // "打开报表"
    HintSave,           // "保存报表"
    HintExport,         // "导出"
    HintPrint,          // "打印报表"
    HintPageSetup,      // "页面设置"
    HintFind,           // "查找文本"
    HintHelp,           // "显示帮助"
    HintClose,          // "关闭预览"
    MenuPageWidth,      // "页宽(&P)"
    MenuOnePage,        // "全页(&W)"
    MenuTwoPages,       // "双页(&T)"
    MenuEditPage,       // "编辑页"
    MenuAddPage,        // "增加页"
    MenuDeletePage,     // "删除页"
    PreparedFileFilter, // "Report 文件"
    DeletePageQuestion, // "删除该页吗?"
    HelpTopicZoom,      // "放缩: 选择显示比例, 或使页宽、整页、双页适合窗口."
    HelpTopicOpen, // "打开保存过的报表文件, 或翻到第一页、上一页、下一页、最后一页."
    HelpTopicSave, // "把报表保存为报表文件 (*.nqp), 以后可以不连数据再打开和打印."
    HelpTopicPrint, // "选择打印机、页范围、份数后打印报表; 页面设置改变纸张和页边距."
    HelpTopicFind,         // "在报表各页中查找文本; F3 查找下一个."
    HelpTopicClose,        // "关闭预览窗口."
    HelpTopicPageLabel,    // "当前页号和总页数."
    PrintCaption,          // "打印"
    PrinterGroup,          // "打印机"
    PrinterNameLabel,      // "名称(&N):"
    PrinterProperties,     // "属性"
    PageRangeGroup,        // "页范围"
    RangeAll,              // "全部(&A)"
    RangeCurrentPage,      // "当前页(&g)"
    RangePages,            // "页(&P):"
    RangeNote,             // "输入页号或页范围,逗号分隔.例如: 1,3,5-12"
    CopiesGroup,           // "打印份数"
    CopiesLabel,           // "打印份数(&c):"
    CollateLabel,          // "对齐(&l)"
    ParityLabel,           // "打印(&r)"
    ParityAll,             // "全部页"
    ParityOdd,             // "奇数页"
    ParityEven,            // "偶数页"
    PrinterSelectFailed,   // "所选打印机错误"
    PrintingPage,          // "正在打印页:"
    UntitledJob,           // "Untitled"
    PdfFilePrinter,        // "打印到PDF文件"
    PdfFileFilter,         // "PDF 文件"
    PrinterRefusesJobs,    // "打印机不接受打印作业: " and the printer's name
    PrintFailed,           // "打印失败: " and what the printer said
    SearchCaption,         // "查找文本"
    SearchTextLabel,       // "待查文本(&F)"
    SearchOptions,         // "选项"
    SearchCaseSensitive,   // "大小写敏感(&C)"
    SearchOrigin,          // "起点"
    SearchFromFirst,       // "首页(&1)"
    SearchFromCurrent,     // "当前页(&P)"
    InvalidPageList,       // "页范围 \"%s\" 不正确. 请输入页号或页范围, ..."
    InvalidCopies,         // "打印份数应为 1 到 %s 之间的整数."
    PropertiesPaper,       // "纸张:"
    PropertiesOrientation, // "方向:"
    OrientationPortrait,   // "纵向"
    OrientationLandscape,  // "横向"
    Millimetres,           // "毫米"
    PropertiesPaperNote,   // "纸张和方向由报表决定."
    PropertiesDuplex,      // "双面打印:"
    DuplexNone,            // "单面"
    DuplexAuto,            // "由打印机决定"
    DuplexLongSide,        // "双面, 长边翻页"
    DuplexShortSide,       // "双面, 短边翻页"
    PropertiesColor,       // "颜色:"
    ColorColor,            // "彩色"
    ColorGrayScale,        // "黑白"
    PropertiesResolution,  // "分辨率:"
    PropertiesNoOptions,   // "此打印机没有其它可设置的选项."
    CannotPrintOn,         // "无法在打印机上打印:"
    CannotOpenFile,        // "无法打开文件"
    CannotReadFile,        // "无法读取文件"
    CannotCreateFile,      // "无法创建文件"
    CannotWriteFile,       // "无法写入文件"
    UnusableFileName,      // "文件名中有不能使用的字符:"

    // Database server of a named computer
    ServerCannotConnect, // "无法连接数据库服务器"
    DatabaseServer,      // "数据库服务器"
    NoAnswerWithin,      // "秒内没有应答"
    ServerWaitCancelled, // "已取消等待数据库服务器"
    Cancelled,           // "已取消"
    ConnectionClosed,    // "的连接已因没有应答而关闭"
    ConnectionLost,      // "的连接已断开"

    // Print entry
    ReportCallFailed, // "报表调用失败!"

    // Drawing of report objects
    EmptyPictureCaption, // "[图片]"

    // Expressions and values
    InvalidVariantOperation,
    InvalidVariantConversion,
    ArithmeticOverflow,
    DivisionByZero,
    InvalidFloatValue, // "'%s' is not a valid floating point value"
    InvalidIntegerValue,
    InvalidDateValue,
    InvalidTimeValue,
    InvalidExpression,
    ExpressionTooComplex,
    ExpressionTooDeep,
    UnclosedBracket,
    SymbolNotDefined, // "符号没定义"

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
    ScriptErrorAt, // "Line %s: ", %s being line/column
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
    FnCategoryAll, // "所有函数"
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

    // Rich text object and its editor window
    RichTextOnly,         // "只能是文本"
    RichEditCaption,      // "Rich Edit"
    RichOpen,             // "打开..."
    RichSave,             // "保存..."
    RichFileFilter,       // "Rich Text 文件"
    RichAsciiFileFilter,  // "ASCII Text 文件"
    RichBold,             // "粗体"
    RichItalic,           // "斜体"
    RichUnderline,        // "下划线"
    RichAlignLeft,        // "左对齐"
    RichAlignCenter,      // "中间对齐"
    RichAlignRight,       // "右对齐"
    RichBullets,          // "列表"
    RichFont,             // "字体"
    RichFontSize,         // "字体大小"
    RichInsertExpression, // "插入表达式"
    RichSaveExit,         // "保存退出"

    Count
};

// The text in GBK.
const std::string& text(TextId id);
// The text as written in the source (UTF-8), for tools and tests.
const char* textUtf8(TextId id);

} // namespace nq
