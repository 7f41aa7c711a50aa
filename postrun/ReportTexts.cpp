/*
 * Puts the report's numbered texts, each in English and Chinese, into the shared message table.
 * The numbers come from the constants in the header, so printing code looks a text up by number
 * and never holds the wording itself. Registration has to come before the first lookup of these
 * texts.
 */
#include "postrun/ReportTexts.h"

#include "core/Messages.h"

namespace corv::report_text {

void RegisterReportTexts() {
  // The static's initialiser runs on the first call only, and the language makes concurrent first
  // calls wait for it. Later calls cost one check. If the registration throws, the static stays
  // uninitialised and the next call tries again.
  static const bool registered = [] {
    // Both wordings of an entry need the same printf conversions in the same order, since the
    // arguments do not depend on the language. Lists split at '|' likewise need equal head counts:
    // seven in kComponentHeads for either language. Header labels are numbered by offset, so item
    // 20 is 9320 and the next number, 9321, already belongs to kMobilePhase.
    RegisterTexts({
        {kHeaderLabels + 0, "Lab name", "实验室名称"},
        {kHeaderLabels + 1, "Client", "客户"},
        {kHeaderLabels + 2, "Client ID", "客户编号"},
        {kHeaderLabels + 3, "Collected", "采样日期"},
        {kHeaderLabels + 4, "Holding time", "保存时间"},
        {kHeaderLabels + 5, "Analysis date", "分析日期"},
        {kHeaderLabels + 6, "Method", "方法"},
        {kHeaderLabels + 7, "Lab ID", "实验室编号"},
        {kHeaderLabels + 8, "Description", "描述"},
        {kHeaderLabels + 9, "Column", "色谱柱"},
        {kHeaderLabels + 10, "Carrier", "载气"},
        {kHeaderLabels + 11, "Temp. prog", "温度程序"},
        {kHeaderLabels + 12, "Events", "事件"},
        {kHeaderLabels + 13, "Components", "组分"},
        {kHeaderLabels + 14, "Integration", "积分"},
        {kHeaderLabels + 15, "Control filename", "控制文件名"},
        {kHeaderLabels + 16, "Data file", "数据文件"},
        {kHeaderLabels + 17, "Sample", "样品"},
        {kHeaderLabels + 18, "Operator", "操作员"},
        {kHeaderLabels + 19, "Comments", "备注"},
        {kHeaderLabels + 20, "QC batch", "质控批号"},
        {kMobilePhase, "Mob. Phase", "流动相"},
        {kGradientProg, "Grad. Prog", "梯度程序"},
        {kIntegrationLine,
         "Peak sens=%4.1f Base sens=%4.1f Min area=%8.2f Standard=%6.3f Sample=%6.3f "
         "Tangents=%s",
         "峰灵敏度=%4.1f 基线灵敏度=%4.1f 最小面积=%8.2f 标准=%6.3f 样品=%6.3f 切线=%s"},
        {kOn, "on", "开"},
        {kOff, "off", "关"},
        {kTemperatureList, "Temperature program:", "温度程序:"},
        {kPressureList, "Pressure program:", "压力程序:"},
        {kGradientList, "Gradient program:", "梯度程序:"},
        {kEventList, "Events:", "事件:"},
        {kComponentList, "Components:", "组分:"},
        {kAlarmMessage, "Alarm message", "报警信息"},
        {kComponentTable, "Component table", "组分表"},
        {kComponentFile, "Component file: %s", "组分文件: %s"},
        {kComponentHeads, "Peak|Name|Start|End|Calibration|Int.Std|Units",
         "峰|名称|开始|结束|校准|内标|单位"},
        {kCalibrationHeads, "Lvl.|Area/ht.|Amount|CF|Current|Previous #1|Previous #2",
         "级|面积/高|含量|CF|当前|前次 #1|前次 #2"},
        {kCalibrationPoints, "Calibration points", "校准点"},
        {kCalibrationFile, "Calibration file: %s", "校准文件: %s"},
        {kAreaAxis, "AREA", "面积"},
        {kAmountAxis, "AMOUNT INJECTED", "进样量"},
        {kAverageSlope, "Avg slope of curve: %.2f", "曲线平均斜率: %.2f"},
        {kIntercept, "Y-axis intercept: %.2f", "Y 轴截距: %.2f"},
        {kLinearity, "Linearity: %.2f", "线性: %.2f"},
        {kLevelCount, "Number of levels: %d", "级数: %d"},
        {kCfDeviation, "SD/rel SD of CF's: %.1f/%.1f", "CF 标准偏差/相对标准偏差: %.1f/%.1f"},
        {kR2, "r2: %.4f", "r2: %.4f"},
        {kLastCalibrated, "Last calibrated: %s", "上次校准: %s"},
        {kNotApplicable, "N/A", "无"},
        {kHoldRamp, "Hold|Ramp", "保持|升速"},
        {kProgramEnds, "Init temp|Final temp|Init PSI|Final PSI|Init %|Final %",
         "初始温度|最终温度|初始 PSI|最终 PSI|初始 %|最终 %"},
    });
    // The value itself carries nothing; it only gives the static something to be initialised with.
    return true;
  }();
  (void)registered;
}

}  // namespace corv::report_text
