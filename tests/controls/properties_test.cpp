// The displays publish their properties by name, in their published order, on top of
// the inherited ones of the platform's control.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"

namespace {

// The properties a control adds to those of a plain widget, in declaration order.
std::vector<std::string> publishedOwnProperties(const QObject& control) {
    const QMetaObject* meta = control.metaObject();
    std::vector<std::string> names;
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        names.emplace_back(meta->property(i).name());
    return names;
}

TEST(PublishedProperties, InTheirOrder) {
    TDotMatrix5x7 d;
    EXPECT_EQ(
        publishedOwnProperties(d),
        (std::vector<std::string>{"Value", "Thickness", "DotMode", "HorzSpace", "VertSpace",
                                  "NumberOfDigits", "Color", "OnColor", "OffColor", "Alignment"}));
    TSevenSegment s;
    EXPECT_EQ(publishedOwnProperties(s),
              (std::vector<std::string>{"Value", "Thickness", "Space", "HorzSpace", "VertSpace",
                                        "Color", "OnColor", "OffColor", "NumberOfDigits",
                                        "NumberOfDecimals", "ShowDecimalPoint", "ShowPlusMinus",
                                        "LeadingZeros", "ValueType"}));
}

// Setting by name goes through the same setters as the code does.
TEST(PublishedProperties, ReadAndSetByName) {
    TSevenSegment s;
    EXPECT_EQ(s.property("Value").value<std::string>(), "0");
    EXPECT_EQ(s.property("OffColor").value<TColor>(), clDarkGray);
    EXPECT_TRUE(s.setProperty("NumberOfDigits", 0));
    EXPECT_EQ(s.NumberOfDigits(), 1);
    EXPECT_TRUE(s.setProperty("Value", QVariant::fromValue(std::string("12.5"))));
    EXPECT_EQ(s.Value(), "12.5");

    TDotMatrix5x7 d;
    EXPECT_EQ(d.property("Thickness").toInt(), 4);
    EXPECT_TRUE(d.setProperty("Alignment", QVariant::fromValue(taCenter)));
    EXPECT_EQ(d.Alignment(), taCenter);
}

}  // namespace
