#include "engine/core/string_table.h"

#include "platform/gbk_codec.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace nq {
namespace {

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

    {TextId::ReportCallFailed, "报表调用失败!"},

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
};

constexpr size_t kCount = static_cast<size_t>(TextId::Count);

constexpr bool tableIsComplete()
{
    if (std::size(kTexts) != kCount)
        return false;
    for (size_t i = 0; i < kCount; ++i)
        if (static_cast<size_t>(kTexts[i].first) != i)
            return false;
    return true;
}
static_assert(tableIsComplete(), "every TextId needs its text, in enumeration order");

const std::array<std::string, kCount>& gbkTexts()
{
    static const std::array<std::string, kCount> texts = [] {
        std::array<std::string, kCount> t;
        for (size_t i = 0; i < kCount; ++i)
            t[i] = platform::utf8ToGbk(kTexts[i].second);
        return t;
    }();
    return texts;
}

} // namespace

const std::string& text(TextId id) { return gbkTexts()[static_cast<size_t>(id)]; }

const char* textUtf8(TextId id) { return kTexts[static_cast<size_t>(id)].second; }

} // namespace nq
