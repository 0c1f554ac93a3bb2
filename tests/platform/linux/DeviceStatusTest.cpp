// Battery readings from a generated power-supply folder, and the
// notifications of battery and status-bar orientation changes.

#include "platform/DeviceStatus.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace e2d {

namespace {

// Builds a folder shaped like the kernel's power-supply class, with one subfolder per supply
// holding small text files, and points a new DeviceStatus at it for each test.
class DeviceStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting from a new instance drops the observers, monitoring switch and orientation that
        // earlier use may have left behind.
        DeviceStatus::destroyInstance();
        status = DeviceStatus::getInstance();
        status->setPowerSupplyDirectory(tree.path("power_supply"));
        tree.makeDir("power_supply");
    }
    void TearDown() override { DeviceStatus::destroyInstance(); }

    // An empty capacity or state leaves that file out, as for a mains supply. Calling again with
    // the same name rewrites the files, but an empty argument does not remove one written before.
    void addSupply(const std::string& name, const std::string& type, const std::string& capacity,
                   const std::string& state)
    {
        tree.write("power_supply/" + name + "/type", type + "\n");
        if (!capacity.empty())
            tree.write("power_supply/" + name + "/capacity", capacity + "\n");
        if (!state.empty())
            tree.write("power_supply/" + name + "/status", state + "\n");
    }

    test::TempTree tree;
    DeviceStatus* status = nullptr;
};

TEST_F(DeviceStatusTest, ReadsTheBatteryOnlyWhileMonitoring)
{
    addSupply("AC", "Mains", "", "");
    addSupply("BAT0", "Battery", "57", "Charging");
    // The battery folder is already there, so these unknown readings come from monitoring being
    // off.
    EXPECT_EQ(status->getBatteryLevel(), -1.0f);
    EXPECT_EQ(status->getBatteryState(), DeviceStatus::BatteryState::UNKNOWN);
    status->setBatteryMonitoringEnabled(true);
    // The mains supply is passed over and BAT0's 57 percent becomes 0.57.
    EXPECT_FLOAT_EQ(status->getBatteryLevel(), 0.57f);
    EXPECT_EQ(status->getBatteryState(), DeviceStatus::BatteryState::CHARGING);
}

TEST_F(DeviceStatusTest, MapsTheKernelStatesAndRejectsBadCapacities)
{
    // Monitoring is switched on once, before any battery exists, so the cases below also show that
    // readings follow later changes to the files.
    status->setBatteryMonitoringEnabled(true);
    // Level and state are judged separately: a capacity of 101 gives level -1 while the state
    // remains CHARGING. "Not charging" counts as UNPLUGGED, the same as "Discharging".
    const struct {
        const char* capacity;
        const char* state;
        float level;
        DeviceStatus::BatteryState expected;
    } cases[] = {
        {"100", "Full", 1.0f, DeviceStatus::BatteryState::FULL},
        {"3", "Discharging", 0.03f, DeviceStatus::BatteryState::UNPLUGGED},
        {"80", "Not charging", 0.8f, DeviceStatus::BatteryState::UNPLUGGED},
        {"50", "Unknown", 0.5f, DeviceStatus::BatteryState::UNKNOWN},
        {"101", "Charging", -1.0f, DeviceStatus::BatteryState::CHARGING},
        {"-5", "Charging", -1.0f, DeviceStatus::BatteryState::CHARGING},
        {"lots", "Charging", -1.0f, DeviceStatus::BatteryState::CHARGING},
    };
    for (const auto& c : cases) {
        addSupply("BAT0", "Battery", c.capacity, c.state);
        EXPECT_FLOAT_EQ(status->getBatteryLevel(), c.level) << c.capacity;
        EXPECT_EQ(status->getBatteryState(), c.expected) << c.state;
    }
}

TEST_F(DeviceStatusTest, NoBatteryReadsUnknown)
{
    status->setBatteryMonitoringEnabled(true);
    addSupply("AC", "Mains", "", "");
    EXPECT_EQ(status->getBatteryLevel(), -1.0f);
    // A folder that does not exist reads the same as one without a battery.
    status->setPowerSupplyDirectory(tree.path("missing"));
    EXPECT_EQ(status->getBatteryLevel(), -1.0f);
    EXPECT_EQ(status->getBatteryState(), DeviceStatus::BatteryState::UNKNOWN);
}

TEST_F(DeviceStatusTest, ObserversHearChangesOnly)
{
    int battery = 0, orientation = 0;
    status->addBatteryObserver([&] { ++battery; });
    const int id = status->addOrientationObserver([&] { ++orientation; });
    EXPECT_EQ(status->getStatusBarOrientation(), DeviceStatus::InterfaceOrientation::LANDSCAPE_RIGHT);
    // This is the orientation already in force, so the observer must stay silent.
    status->setStatusBarOrientation(DeviceStatus::InterfaceOrientation::LANDSCAPE_RIGHT);
    EXPECT_EQ(orientation, 0);
    status->setStatusBarOrientation(DeviceStatus::InterfaceOrientation::LANDSCAPE_LEFT);
    EXPECT_EQ(orientation, 1);
    // Reports a battery change directly; this test writes no supply files at all.
    status->notifyBatteryChanged();
    EXPECT_EQ(battery, 1);
    status->removeObserver(id);
    // PORTRAIT is a real change from LANDSCAPE_LEFT, so an unchanged count can be put down to the
    // removed observer.
    status->setStatusBarOrientation(DeviceStatus::InterfaceOrientation::PORTRAIT);
    EXPECT_EQ(orientation, 1);
}

} // namespace

} // namespace e2d
