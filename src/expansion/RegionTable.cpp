#include "RegionTable.h"

namespace {

constexpr int kMaxCities = 21;

struct Province {
    const char16_t* name;
    const char16_t* cities[kMaxCities]; // unused slots stay null
};

// Province entries in list order; entry 0 is the whole country. Each city list starts with the
// province itself when shown (see CityEntries), which is how a whole province is told apart
// from one of its cities.
const Province kProvinces[] = {
    {u"全国", {}},
    {u"北京", {}},
    {u"上海", {}},
    {u"天津", {}},
    {u"广东", {u"潮州", u"东莞", u"佛山", u"广州", u"河源", u"惠州", u"江门",
               u"揭阳", u"茂名", u"梅州", u"清远", u"汕头", u"汕尾", u"韶关",
               u"深圳", u"阳江", u"云浮", u"湛江", u"肇庆", u"中山", u"珠海"}},
    {u"福建", {u"福州", u"龙岩", u"南平", u"宁德", u"莆田", u"泉州", u"三明", u"厦门", u"漳州"}},
    {u"安徽",
     {u"安庆", u"蚌埠", u"亳州", u"巢湖", u"池州", u"滁州", u"阜阳", u"合肥", u"淮北", u"淮南",
      u"黄山", u"六安", u"马鞍山", u"宿州", u"铜陵", u"芜湖", u"宣城"}},
    {u"贵州",
     {u"安顺", u"毕节", u"贵阳", u"六盘水", u"黔东南", u"黔南", u"黔西南", u"铜仁", u"遵义"}},
    {u"甘肃",
     {u"白银", u"定西", u"甘南", u"嘉峪关", u"金昌", u"酒泉", u"兰州", u"临夏", u"陇南", u"平凉",
      u"庆阳", u"天水", u"武威", u"张掖"}},
    {u"广西",
     {u"百色", u"北海", u"崇左", u"防城港", u"贵港", u"桂林", u"河池", u"贺州", u"来宾", u"柳州",
      u"南宁", u"钦州", u"梧州", u"玉林"}},
    {u"河北",
     {u"保定", u"沧州", u"承德", u"邯郸", u"衡水", u"廊坊", u"秦皇岛", u"石家庄", u"唐山", u"邢台",
      u"张家口"}},
    {u"河南",
     {u"安阳", u"鹤壁", u"济源", u"焦作", u"开封", u"漯河", u"洛阳", u"南阳", u"平顶山", u"濮阳",
      u"三门峡", u"商丘", u"新乡", u"信阳", u"许昌", u"郑州", u"周口", u"驻马店"}},
    {u"黑龙江",
     {u"大庆", u"大兴安岭", u"哈尔滨", u"鹤岗", u"黑河", u"鸡西", u"佳木斯", u"牡丹江", u"齐齐哈尔",
      u"七台河", u"双鸭山", u"绥化", u"伊春"}},
    {u"湖北",
     {u"鄂州", u"恩施", u"黄冈", u"黄石", u"荆门", u"荆州", u"潜江", u"神农架", u"十堰", u"随州",
      u"天门", u"武汉", u"咸宁", u"仙桃", u"襄阳", u"孝感", u"宜昌"}},
    {u"湖南",
     {u"常德", u"长沙", u"郴州", u"衡阳", u"怀化", u"娄底", u"邵阳", u"湘潭", u"湘西", u"益阳",
      u"永州", u"岳阳", u"张家界", u"株洲"}},
    {u"吉林", {u"白城", u"白山", u"长春", u"辽源", u"四平", u"松原", u"通化", u"延边"}},
    {u"江苏",
     {u"常州", u"淮安", u"连云港", u"南京", u"南通", u"宿迁", u"苏州", u"泰州", u"无锡", u"徐州",
      u"盐城", u"扬州", u"镇江"}},
    {u"海南",
     {u"海口", u"三亚", u"三沙", u"儋州", u"五指山", u"文昌", u"琼海", u"万宁", u"东方", u"定安",
      u"屯昌", u"澄迈", u"临高"}},
    {u"江西",
     {u"抚州", u"赣州", u"吉安", u"景德镇", u"九江", u"南昌", u"萍乡", u"上饶", u"新余", u"宜春",
      u"鹰潭"}},
    {u"辽宁",
     {u"鞍山", u"本溪", u"朝阳", u"大连", u"丹东", u"抚顺", u"阜新", u"葫芦岛", u"锦州", u"辽阳",
      u"盘锦", u"沈阳", u"铁岭", u"营口"}},
    {u"内蒙古",
     {u"阿拉善盟", u"巴彦淖尔", u"包头", u"赤峰", u"鄂尔多斯", u"呼和浩特", u"呼伦贝尔", u"通辽",
      u"乌海", u"乌兰察布", u"锡林郭勒盟", u"兴安盟"}},
    {u"宁夏", {u"固原", u"石嘴山", u"吴忠", u"银川", u"中卫"}},
    {u"青海", {u"果洛", u"海北", u"海东", u"海南", u"海西", u"黄南", u"西宁", u"玉树"}},
    {u"山东",
     {u"滨州", u"德州", u"东营", u"菏泽", u"济南", u"济宁", u"莱芜", u"聊城", u"临沂", u"青岛",
      u"日照", u"泰安", u"潍坊", u"威海", u"烟台", u"枣庄", u"淄博"}},
    {u"山西",
     {u"长治", u"大同", u"晋城", u"晋中", u"临汾", u"吕梁", u"朔州", u"太原", u"忻州", u"阳泉",
      u"运城"}},
    {u"陕西",
     {u"安康", u"宝鸡", u"汉中", u"商洛", u"铜川", u"渭南", u"西安", u"咸阳", u"延安", u"榆林"}},
    {u"四川", {u"阿坝", u"巴中",   u"成都", u"达州", u"德阳", u"甘孜", u"广安",
               u"广元", u"乐山",   u"凉山", u"泸州", u"眉山", u"绵阳", u"南充",
               u"内江", u"攀枝花", u"遂宁", u"雅安", u"宜宾", u"自贡", u"资阳"}},
    {u"西藏", {u"阿里", u"昌都", u"拉萨", u"林芝", u"那曲", u"日喀则", u"山南"}},
    {u"新疆",
     {u"阿克苏", u"阿拉尔", u"阿勒泰", u"巴音郭楞", u"博尔塔拉", u"昌吉", u"哈密", u"和田", u"喀什",
      u"克拉玛依", u"克孜勒苏柯尔克孜", u"石河子", u"塔城", u"图木舒克", u"吐鲁番", u"五家渠",
      u"乌鲁木齐", u"伊犁"}},
    {u"云南",
     {u"保山", u"楚雄", u"大理", u"德宏", u"迪庆", u"红河", u"昆明", u"丽江", u"临沧", u"怒江",
      u"普洱", u"曲靖", u"文山", u"西双版纳", u"玉溪", u"昭通"}},
    {u"浙江",
     {u"杭州", u"湖州", u"嘉兴", u"金华", u"丽水", u"宁波", u"衢州", u"绍兴", u"台州", u"温州",
      u"舟山"}},
    {u"重庆", {}},
    {u"香港", {}},
    {u"台湾", {}},
    {u"澳门", {}},
};

} // namespace

const QStringList& RegionTable::ProvinceEntries()
{
    static const QStringList entries = [] {
        QStringList list;
        for (const Province& p : kProvinces)
            list.append(QString::fromUtf16(p.name));
        return list;
    }();
    return entries;
}

QStringList RegionTable::CityEntries(QStringView province)
{
    for (const Province& p : kProvinces) {
        if (province != QStringView(p.name))
            continue;
        QStringList list{QString::fromUtf16(p.name)};
        for (const char16_t* city : p.cities) {
            if (city)
                list.append(QString::fromUtf16(city));
        }
        return list;
    }
    return {};
}
