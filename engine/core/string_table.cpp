/*
 * Keeps every user-visible text as a UTF-8 literal paired with its TextId in one constant array.
 * At compile time it checks that the array holds exactly one entry per id, in enumeration order,
 * so an id's numeric value is its index in the array. The first call to text converts the whole
 * array to GBK once, into a function-local static array, and returns references into that array.
 * textUtf8 indexes the literals directly, with no conversion. Both lookups are plain array
 * indexing with no search.
 */
#include "engine/core/string_table.h"

#include "platform/gbk_codec.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace nq {
namespace {

// Entry i must carry the TextId whose value is i; for example ErrorCaption, the first enumerator,
// has value 0, so it must be the first pair. The ids are kept only so that tableIsComplete can
// prove this order, while lookups go by position. Some texts hold a printf-style "%s" marker;
// nothing fills it in here, so the GBK text keeps the marker as written. Each Fn entry is one
// string holding a call form, a slash and a description. Adding an id to the enumeration without
// adding its pair at the same place here stops compilation at the static_assert below.
constexpr std::pair<TextId, const char*> kTexts[] = {
    {TextId::ErrorCaption, "错误"},
    {TextId::WarningCaption, "警告"},
    {TextId::InformationCaption, "提示"},
    {TextId::Ok, "确认"},
    {TextId::Cancel, "取消"},

    {TextId::UnsupportedTemplate, "不支持的NQF格式"},
    {TextId::MissingComponentsHead, "Opened report contains the following non-plugged components:"},
    {TextId::MissingComponentsTail, "Use appropriate component from NQ component palette"},

    {TextId::VirtualPrinter, "虚拟打印机"},
    {TextId::DefaultBin, "缺省"},
    {TextId::CustomPaper, "自定义"},

    {TextId::PreparingReport, "正在准备报表"},
    {TextId::FirstPassPrefix, "进行第一次处理:"},
    {TextId::PagePrefix, "正在处理页:"},
    {TextId::PageOfTotal, "从"},
    {TextId::CalcErrorHead, "计算时发生错误"},
    {TextId::ReportLabel, "报表:"},
    {TextId::ObjectLabel, "对象:"},

    {TextId::BandReportTitle, "报表标题"},
    {TextId::BandReportSummary, "报表合计"},
    {TextId::BandPageHeader, "页头"},
    {TextId::BandPageFooter, "页脚"},
    {TextId::BandMasterHeader, "主项头"},
    {TextId::BandMasterData, "主项数据"},
    {TextId::BandMasterFooter, "主项脚"},
    {TextId::BandDetailHeader, "细项头"},
    {TextId::BandDetailData, "细项数据"},
    {TextId::BandDetailFooter, "细项脚"},
    {TextId::BandSubDetailHeader, "子细项头"},
    {TextId::BandSubDetailData, "子细项数据"},
    {TextId::BandSubDetailFooter, "子细项脚"},
    {TextId::BandOverlay, "覆盖"},
    {TextId::BandColumnHeader, "栏目头"},
    {TextId::BandColumnFooter, "栏目脚"},
    {TextId::BandGroupHeader, "分组头"},
    {TextId::BandGroupFooter, "分组脚"},
    {TextId::BandCrossHeader, "交叉表头"},
    {TextId::BandCrossData, "交叉表数据"},
    {TextId::BandCrossFooter, "交叉表脚"},
    {TextId::BandChild, "子"},
    {TextId::BandNone, "无"},
    {TextId::HintLabelControl, "放置 Label 控件"},
    {TextId::HintEditControl, "放置 Edit 控件"},
    {TextId::HintMemoControl, "放置 Memo 控件"},
    {TextId::HintButtonControl, "放置 Button 控件"},
    {TextId::HintCheckBoxControl, "放置 CheckBox 控件"},
    {TextId::HintRadioButtonControl, "放置 RadioButton 控件"},
    {TextId::HintListBoxControl, "放置 ListBox 控件"},
    {TextId::HintComboBoxControl, "放置 ComboBox 控件"},
    {TextId::HintDateEditControl, "放置 DateEdit 控件"},
    {TextId::ControlFontName, "宋体"},
    {TextId::LongDateYear, "年"},
    {TextId::LongDateMonth, "月"},
    {TextId::LongDateDay, "日"},
    {TextId::DialogPageNeedsUser, "对话页需要用户输入, 但既没有回答也没有保存的值: "},
    {TextId::PrintFormMenuFile, "文件"},
    {TextId::PrintFormMenuPageSetup, "页面设置..."},
    {TextId::PrintFormMenuPreview, "打印预览"},
    {TextId::PrintFormMenuPrint, "打印"},
    {TextId::PrintFormMenuExit, "退出"},
    {TextId::PrintFormMenuAuthor, "制作人"},
    {TextId::PrintFormMenuHelp, "帮助"},
    {TextId::PrintFormToolPrintSetup, "    打印设置    "},

    {TextId::PreviewCaption, "预览"},
    {TextId::PreviewPageLabel, "页"},
    {TextId::HintZoom, "放缩"},
    {TextId::HintZoom100, "100%显示"},
    {TextId::HintOnePage, "整页显示"},
    {TextId::HintPageWidth, "页宽显示"},
    {TextId::HintFirstPage, "第一页"},
    {TextId::HintPriorPage, "上一页"},
    {TextId::HintNextPage, "下一页"},
    {TextId::HintLastPage, "最后一页"},
    {TextId::HintOpen, "打开报表"},
    {TextId::HintSave, "保存报表"},
    {TextId::HintExport, "导出"},
    {TextId::HintPrint, "打印报表"},
    {TextId::HintPageSetup, "页面设置"},
    {TextId::HintFind, "查找文本"},
    {TextId::HintHelp, "显示帮助"},
    {TextId::HintClose, "关闭预览"},
    {TextId::MenuPageWidth, "页宽(&P)"},
    {TextId::MenuOnePage, "全页(&W)"},
    {TextId::MenuTwoPages, "双页(&T)"},
    {TextId::MenuEditPage, "编辑页"},
    {TextId::MenuAddPage, "增加页"},
    {TextId::MenuDeletePage, "删除页"},
    {TextId::PreparedFileFilter, "Report 文件"},
    {TextId::DeletePageQuestion, "删除该页吗?"},
    {TextId::HelpTopicZoom, "放缩: 选择显示比例, 或使页宽、整页、双页适合窗口."},
    {TextId::HelpTopicOpen, "打开保存过的报表文件, 或翻到第一页、上一页、下一页、最后一页."},
    {TextId::HelpTopicSave, "把报表保存为报表文件 (*.nqp), 以后可以不连数据再打开和打印."},
    {TextId::HelpTopicPrint, "选择打印机、页范围、份数后打印报表; 页面设置改变纸张和页边距."},
    {TextId::HelpTopicFind, "在报表各页中查找文本; F3 查找下一个."},
    {TextId::HelpTopicClose, "关闭预览窗口."},
    {TextId::HelpTopicPageLabel, "当前页号和总页数."},
    {TextId::PrintCaption, "打印"},
    {TextId::PrinterGroup, "打印机"},
    {TextId::PrinterNameLabel, "名称(&N):"},
    {TextId::PrinterProperties, "属性"},
    {TextId::PageRangeGroup, "页范围"},
    {TextId::RangeAll, "全部(&A)"},
    {TextId::RangeCurrentPage, "当前页(&g)"},
    {TextId::RangePages, "页(&P):"},
    {TextId::RangeNote, "输入页号或页范围,逗号分隔.例如: 1,3,5-12"},
    {TextId::CopiesGroup, "打印份数"},
    {TextId::CopiesLabel, "打印份数(&c):"},
    {TextId::CollateLabel, "对齐(&l)"},
    {TextId::ParityLabel, "打印(&r)"},
    {TextId::ParityAll, "全部页"},
    {TextId::ParityOdd, "奇数页"},
    {TextId::ParityEven, "偶数页"},
    {TextId::PrinterSelectFailed, "所选打印机错误"},
    {TextId::PrintingPage, "正在打印页:"},
    {TextId::UntitledJob, "Untitled"},
    {TextId::PdfFilePrinter, "打印到PDF文件"},
    {TextId::PdfFileFilter, "PDF 文件"},
    {TextId::PrinterRefusesJobs, "打印机不接受打印作业: "},
    {TextId::PrintFailed, "打印失败: "},
    {TextId::SearchCaption, "查找文本"},
    {TextId::SearchTextLabel, "待查文本(&F)"},
    {TextId::SearchOptions, "选项"},
    {TextId::SearchCaseSensitive, "大小写敏感(&C)"},
    {TextId::SearchOrigin, "起点"},
    {TextId::SearchFromFirst, "首页(&1)"},
    {TextId::SearchFromCurrent, "当前页(&P)"},
    {TextId::InvalidPageList, "页范围 \"%s\" 不正确. 请输入页号或页范围, 逗号分隔. 例如: 1,3,5-12"},
    {TextId::InvalidCopies, "打印份数应为 1 到 %s 之间的整数."},
    {TextId::PropertiesPaper, "纸张:"},
    {TextId::PropertiesOrientation, "方向:"},
    {TextId::OrientationPortrait, "纵向"},
    {TextId::OrientationLandscape, "横向"},
    {TextId::Millimetres, "毫米"},
    {TextId::PropertiesPaperNote, "纸张和方向由报表决定."},
    {TextId::PropertiesDuplex, "双面打印:"},
    {TextId::DuplexNone, "单面"},
    {TextId::DuplexAuto, "由打印机决定"},
    {TextId::DuplexLongSide, "双面, 长边翻页"},
    {TextId::DuplexShortSide, "双面, 短边翻页"},
    {TextId::PropertiesColor, "颜色:"},
    {TextId::ColorColor, "彩色"},
    {TextId::ColorGrayScale, "黑白"},
    {TextId::PropertiesResolution, "分辨率:"},
    {TextId::PropertiesNoOptions, "此打印机没有其它可设置的选项."},
    {TextId::CannotPrintOn, "无法在打印机上打印:"},
    {TextId::CannotOpenFile, "无法打开文件"},
    {TextId::CannotReadFile, "无法读取文件"},
    {TextId::CannotCreateFile, "无法创建文件"},
    {TextId::CannotWriteFile, "无法写入文件"},

    {TextId::ServerCannotConnect, "无法连接数据库服务器"},
    {TextId::DatabaseServer, "数据库服务器"},
    {TextId::NoAnswerWithin, "秒内没有应答"},
    {TextId::ServerWaitCancelled, "已取消等待数据库服务器"},
    {TextId::Cancelled, "已取消"},
    {TextId::ConnectionClosed, "的连接已因没有应答而关闭"},
    {TextId::ConnectionLost, "的连接已断开"},

    {TextId::ReportCallFailed, "报表调用失败!"},
    {TextId::EmptyPictureCaption, "[图片]"},

    {TextId::InvalidVariantOperation, "Invalid variant operation"},
    {TextId::InvalidVariantConversion, "Invalid variant type conversion"},
    {TextId::ArithmeticOverflow, "Arithmetic overflow"},
    {TextId::DivisionByZero, "Division by zero"},
    {TextId::InvalidFloatValue, "'%s' is not a valid floating point value"},
    {TextId::InvalidIntegerValue, "'%s' is not a valid integer value"},
    {TextId::InvalidDateValue, "'%s' is not a valid date"},
    {TextId::InvalidTimeValue, "'%s' is not a valid time"},
    {TextId::InvalidExpression, "Invalid expression"},
    {TextId::ExpressionTooComplex, "Expression too complex"},
    {TextId::ExpressionTooDeep, "Expression nested too deeply"},
    {TextId::UnclosedBracket, "Bracket \"[\" not closed"},
    {TextId::SymbolNotDefined, "符号没定义"},

    {TextId::DatePattern0, "yy.mm.dd"},
    {TextId::DatePattern1, "yyyy.mm.dd"},
    {TextId::DatePattern2, "yyyy''年''mm''月''dd''日''"},
    {TextId::DatePattern3, "yyyy''年''mm''月''dd''日''"},
    {TextId::TimePattern0, "hh:nn:ss"},
    {TextId::TimePattern1, "h:nn:ss"},
    {TextId::TimePattern2, "hh:nn"},
    {TextId::TimePattern3, "h:nn"},
    {TextId::BooleanPattern0, "0;1"},
    {TextId::BooleanPattern1, "否;是"},
    {TextId::BooleanPattern2, "_;x"},
    {TextId::BooleanPattern3, "假;真"},
    {TextId::FormatTooLong, "Format string too long"},

    {TextId::ScriptErrorAt, "Line %s: "},
    {TextId::NeedSemicolonOrEnd, "Need \";\" or \"end\" here"},
    {TextId::NeedThen, "Need \"then\" here"},
    {TextId::NeedSemicolonOrUntil, "Need \";\" or \"until\" here"},
    {TextId::NeedDo, "Need \"do\" here"},
    {TextId::NeedTo, "Need \"to\" here"},
    {TextId::GotoLabelNotNumber, "\"goto\" label must be a number"},
    {TextId::NeedAssignment, "Need \":=\" here"},
    {TextId::NeedCloseParen, "Need \")\" here"},
    {TextId::NeedCloseBracket, "Need \"]\" here"},
    {TextId::NeedCommaOrCloseParen, "Need \",\" or \")\" here"},
    {TextId::ScriptTooLong, "Script longer than 32000 bytes"},
    {TextId::TooManyLabels, "More than 101 labels"},
    {TextId::InvalidCompiledScript, "Invalid compiled script"},

    {TextId::FnCategoryAggregate, "求整"},
    {TextId::FnCategoryDateTime, "日期/时间"},
    {TextId::FnCategoryString, "字符串"},
    {TextId::FnCategoryOther, "其它"},
    {TextId::FnCategoryMath, "数学"},
    {TextId::FnCategoryLogic, "逻辑"},
    {TextId::FnCategoryInterpreter, "解释器"},
    {TextId::FnCategoryAll, "所有函数"},
    {TextId::FnAvg, "AVG(<Expression> [,BandName [,1]])/计算给定行的[BandName]上 "
                    "<Expression>的平均值. 如果用[1]参数,则计算亦包含非可见行的."},
    {TextId::FnCount, "COUNT(<BandName>)/返回给定<BandName>上的数据行数. "},
    {TextId::FnDayof, "DAYOF(<Date>)/返回<Date>的日期数(1..31)."},
    {TextId::FnFormatdatetime,
     "FORMATDATETIME(<Fmt>, <DateTime>)/按<Fmt>转换 <DateTime> 值为字符串."},
    {TextId::FnFormatfloat, "FORMATFLOAT(<Fmt>, <Numeric>)/按<Fmt>转换<Numeric>值为字符串."},
    {TextId::FnFormattext,
     "FORMATTEXT(<Mask>, <String>)/Applies <Mask> to given <String> and returns formatted string."},
    {TextId::FnInput,
     "INPUT(<Caption> [,Default])/显示带编辑的对话框，标题为 <Caption>. "
     "如设置了[Default],则把该值放入编辑框里. 当用户按[确认]按钮，则返回输入字符串."},
    {TextId::FnLength, "LENGTH(<String>)/返回<String>的长度."},
    {TextId::FnLowercase, "LOWERCASE(<String>)/转换<String>为小写."},
    {TextId::FnMax, "MAX(<Expression> [,BandName [,1]])/计算[BandName]上<Expression>最大值. "
                    "若使用[1]参数,则计算包括非可见行."},
    {TextId::FnMin, "MIN(<Expression> [,BandName [,1]])/计算[BandName]上<Expression>最小值. "
                    "若使用[1]参数,则计算包括非可见行."},
    {TextId::FnMonthof, "MONTHOF(<Date>)/返回<Date>月值(1..12)."},
    {TextId::FnNamecase, "NAMECASE(<String>)/转换<String>符号为小写,\"首字符大写."},
    {TextId::FnStrtodate, "STRTODATE(<String>)/转换<String>为日期型."},
    {TextId::FnStrtotime, "STRTOTIME(<String>)/转换<String>为时间型."},
    {TextId::FnStrtormb, "STRTORMB(<String>)/把数字字符转换成人民币大写."},
    {TextId::FnSum, "SUM(<Expression> [,BandName [,1]])/计算[BandName]上<Expression>的和. "
                    "若使用[1]参数,则计算包括非可见行."},
    {TextId::FnTrim, "TRIM(<String>)/返回去掉<String>前后空格的字符串 "},
    {TextId::FnUppercase, "UPPERCASE(<String>)/转换<String> 为大写."},
    {TextId::FnYearof, "YEAROF(<Date>)/返回<Date>年部分."},
    {TextId::FnMaxnum, "MAXNUM(<Value1>, <Value2>)/Returns max of given values."},
    {TextId::FnMinnum, "MINNUM(<Value1>, <Value2>)/Returns min of given values."},
    {TextId::FnPos, "POS(<SubString>, <String>)/Returns position of substring in given string."},
    {TextId::FnMessagebox, "MESSAGEBOX(<Text>, <Title>, <Buttons>)/Shows standard dialog window "
                           "with title, text and buttons."},
    {TextId::FnIf,
     "IF(<Condition>, <Value1>, <Value2>)/若<Condition>成立返回<Value1>, 否则返回<Value2>."},
    {TextId::FnCopy, "COPY(<String>, <From>, <Count>)/返回<string>的子串."},
    {TextId::FnMod, "<Value1> MOD <Value2>/返回模运算."},
    {TextId::FnStr, "STR(<Value>)/转换数值<Value>为字符串."},
    {TextId::FnNot, "NOT <Value>/逻辑 'NOT'."},
    {TextId::FnAnd, "<Value1> AND <Value2>/逻辑 'AND'."},
    {TextId::FnOr, "<Value1> OR <Value2>/逻辑 'OR'."},
    {TextId::FnRound, "ROUND(<Value>)/返回 <Value>取整舍入."},
    {TextId::FnFrac, "FRAC(<Value>)/返回<Value>小数部分."},
    {TextId::FnInt, "INT(<Value>)/返回<Value>整数部分."},
    {TextId::FnTrue, "TRUE/逻辑 'TRUE'."},
    {TextId::FnFalse, "FALSE/逻辑 'FALSE'."},
    {TextId::FnPageno, "PAGE#/返回当前页数."},
    {TextId::FnDate, "DATE/返回当前日期."},
    {TextId::FnTime, "TIME/返回当前时间."},
    {TextId::FnLineno, "LINE#/返回数据行数(从分组起始位置起)."},
    {TextId::FnLinethroughno, "LINETHROUGH#/返回数据行数(从报表起始位置起)."},
    {TextId::FnColumnno, "COLUMN#/返回当前栏目数."},
    {TextId::FnTotalpages, "TOTALPAGES/报表总页数."},
    {TextId::FnMrok, "MROK/对话框常量."},
    {TextId::FnMrcancel, "MRCANCEL/对话框常量."},
    {TextId::FnCury, "CURY/返回当前Band显示的'Y'向(象素)坐标 "},
    {TextId::FnFreespace, "FREESPACE/返回剩余页面空象素."},
    {TextId::FnFinalpass, "FINALPASS/若是最后扫描返回True."},
    {TextId::FnPageheight, "PAGEHEIGHT/页高度象素."},
    {TextId::FnPagewidth, "PAGEWIDTH/页宽度象素."},
    {TextId::FnProgress, "PROGRESS/显示在进程窗口的进程值."},
    {TextId::FnModalresult, "MODALRESULT/赋非零值导致关闭对话框."},
    {TextId::FnStopreport, "STOPREPORT/停止报表处理."},
    {TextId::FnNewpage, "NEWPAGE/开始新页."},
    {TextId::FnNewcolumn, "NEWCOLUMN/开始新栏目."},
    {TextId::FnShowband, "SHOWBAND(<BandName>)/显示<BandName>."},
    {TextId::FnInc, "INC(<Value>)/递增 <Value>."},
    {TextId::FnDec, "DEC(<Value>)/递减 <Value>."},
};

// Count is the last enumerator and no enumerator sets an explicit value, so Count's value equals
// the number of real ids: ids 0..N-1 give kCount N, and Count itself never gets a text.
constexpr size_t kCount = static_cast<size_t>(TextId::Count);

// Runs in the compiler because it is constexpr and used in a static_assert, so it costs nothing at
// run time and reports a mismatch as a compile error rather than as a wrong string on screen.
constexpr bool tableIsComplete()
{
    // One missing or one extra pair changes the array's size; that is caught here, before the loop
    // below indexes the array up to kCount.
    if (std::size(kTexts) != kCount)
        return false;
    // With the size right, the order is checked position by position. If the pairs for ids 3 and 4
    // were swapped, position 3 would hold id 4 and the check would fail; without this check,
    // asking for one of those ids would return the other's string.
    for (size_t i = 0; i < kCount; ++i)
        if (static_cast<size_t>(kTexts[i].first) != i)
            return false;
    // Reached only when the size matches and every position holds its own id.
    return true;
}
// This guarantee is what lets text and textUtf8 index kTexts by the id's value, with no search and
// no lookup of the stored id.
static_assert(tableIsComplete(), "every TextId needs its text, in enumeration order");

// Holds the GBK copies in the same order as kTexts, so a TextId's value indexes both arrays.
const std::array<std::string, kCount>& gbkTexts()
{
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe. Later calls return the same array, so references handed out by
    // text stay valid until the program ends.
    static const std::array<std::string, kCount> texts = [] {
        // The array is built in a local and then returned, so the static is completely filled
        // before any caller can see it.
        std::array<std::string, kCount> t;
        // Every text is converted at once, whether used or not, so the whole conversion cost falls
        // on the first call to text and none on later calls.
        for (size_t i = 0; i < kCount; ++i)
            t[i] = platform::utf8ToGbk(kTexts[i].second);
        return t;
    }();
    // Returned by const reference, so callers read the one shared array and never copy it.
    return texts;
}

} // namespace

// The id is cast to its index with no range check, so it must be one of the enumerators before
// Count. Count itself, or a value cast from an integer outside the enumeration, would index past
// the array's end.
const std::string& text(TextId id)
{
    return gbkTexts()[static_cast<size_t>(id)];
}

// Returns the literal stored in kTexts, a pointer with static storage that stays valid for the
// program's life, and never triggers the GBK conversion.
const char* textUtf8(TextId id)
{
    return kTexts[static_cast<size_t>(id)].second;
}

} // namespace nq
