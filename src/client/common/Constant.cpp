/*
 * Holds the client's fixed texts and name tables, and looks up its deployment values. Those values
 * are fetched from the product settings on each call and come out empty when the settings can't be
 * had. A host given to SetWebHost takes precedence over the configured one, and the page addresses
 * follow it because they are built from WebHost.
 */
#include "client/common/Constant.h"

#include "client/common/ProductSetting.h"
#include "client/framework/GameContext.h"

namespace Brisko {

namespace {
// A function-local static is built on first use, so it is ready even if called during static
// initialisation. The returned reference serves both reading and writing.
std::string& WebHostOverride() {
  static std::string host;
  return host;
}

// The deployment settings, or null when there is no context or no such asset (logged by the context).
std::shared_ptr<ProductSetting> Product() {
  Velmora::Core::GameContext* context = Velmora::Core::GameContext::Instance();
  return context ? context->GetSetting<ProductSetting>() : nullptr;
}
}  // namespace

std::string Constant::APPID() {
  auto product = Product();
  return product ? product->WeChatAppId : std::string();
}

std::string Constant::APP_Secret() {
  auto product = Product();
  return product ? product->WeChatAppSecret : std::string();
}

std::string Constant::WebHost() {
  // An empty override counts as none, so SetWebHost with an empty string brings the configured
  // host back.
  if (!WebHostOverride().empty()) return WebHostOverride();
  auto product = Product();
  return product ? product->WebHost : std::string();
}

// Trailing slashes go because the page paths begin with one: "host//" is stored as "host". A text
// of slashes alone ends up empty and so clears the override.
void Constant::SetWebHost(std::string host) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  WebHostOverride() = std::move(host);
}

std::string Constant::UPDATE_LOG_URL() {
  return WebHost() + "/brisko/UpdateLog.html";
}

std::string Constant::PRIVACY_URL() {
  return WebHost() + "/brisko/privacy.html";
}

const std::vector<std::pair<std::string, std::string>> Constant::ProvinceZhNameDic = {
    {"四川省", "sichuan"},       {"北京市", "beijing"},    {"天津市", "tianjin"},
    {"河北省", "hebei"},         {"山西省", "shanxi"},     {"内蒙古自治区", "neimenggu"},
    {"辽宁省", "liaoning"},      {"吉林省", "jilin"},      {"黑龙江省", "heilongjiang"},
    {"上海市", "shanghai"},      {"江苏省", "jiangsu"},    {"浙江省", "zhejiang"},
    {"安徽省", "anhui"},         {"福建省", "fujian"},     {"江西省", "jiangxi"},
    {"山东省", "shandong"},      {"河南省", "henan"},      {"湖北省", "hubei"},
    {"湖南省", "hunan"},         {"广东省", "guangdong"},  {"广西自治区", "guangxi"},
    {"海南省", "hainan"},        {"重庆市", "chongqing"},  {"贵州省", "guizhou"},
    {"云南省", "yunnan"},        {"西藏自治区", "xizang"}, {"陕西省", "shanxi"},
    {"甘肃省", "gansu"},         {"青海省", "qinghai"},    {"宁夏自治区", "ningxia"},
    {"新疆自治区", "xinjiang"},  {"台湾省", "taiwan"},     {"香港特别行政区", "xianggang"},
    {"澳门特别行政区", "aomen"}, {"others", "海外"},
};

// 深圳市 is a city among the provinces: it has a picture of its own.
const std::map<std::string, int32_t> Constant::RankImageath = {
    {"北京市", 1001}, {"上海市", 1002}, {"深圳市", 1003},
    {"广东省", 1004}, {"天津市", 1005}, {"四川省", 1006},
};

// Functions::GetShareMessage draws from this list with size() - 1 as its upper bound, so it must
// keep at least one entry.
const std::vector<std::string> Constant::ShareTalk = {
    "你们想要变强吗？那就来挑战我吧！",
    "Brisko，喊你变强！",
    "听说这里的人都很强!",
    "人生能有几会搏，今天不搏何时搏！",
};

// GuideText picks entries by position, so inserting one in the middle shifts the index of those
// after it.
const std::vector<std::string> Constant::GuideMessage = {
    "点击三张相同图案的牌可以消除,消除牌后会有概率获得道具",
    "头像右下角数字是每个人的得分情况，要时刻关注自己的分数变化哦",
    "这里可以看到道具的使用信息",
    "倒计时结束会减少1格手牌上限，拿牌就会重置倒计时",
    "游戏中合理使用道具，才能战胜对手哦！现在可以开始游戏，匹配玩家开启真实比拼吧！",
    "阳光普照道具可以清除自身所有负面效果",
    "送温暖道具可以把自己手里的{0}张牌送到一个玩家身上，快来试试吧",
    "该道具可以随机麻痹一个玩家，使其一定时间内不能拿牌，快来试试吧",
    "该道具可以在一定时间内不会被其他玩家的道具影响，快来试试吧",
    "使用迷雾道具会随机遮挡一个玩家的手牌，需要拿取{0}张牌才能解开迷雾，快来试试吧",
    "使用扩充道具会扩充自己的手牌上限哦，快来试试吧",
    "给随机一个玩家送{0}头奶牛，奶牛会在该玩家的牌面上乱跑遮挡视线，快来试试吧",
};

std::string Constant::GuideText(int32_t index, std::optional<int32_t> amount) {
  // With the twelve messages above, 0 to 11 are valid; -1 or 12 gives an empty text.
  if (index < 0 || static_cast<size_t>(index) >= GuideMessage.size()) return {};
  std::string text = GuideMessage[static_cast<size_t>(index)];
  // Without an amount the sentence still reads properly, with the word for "a few" in the number's
  // place.
  const std::string filler = amount ? std::to_string(*amount) : "几";
  // The search resumes after the inserted filler, so replaced text is not scanned again.
  for (size_t at = text.find(kAmount); at != std::string::npos; at = text.find(kAmount, at + filler.size()))
    text.replace(at, kAmount.size(), filler);
  return text;
}

}  // namespace Brisko
