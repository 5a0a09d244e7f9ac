/*
 * Checks RunningJobList, a newest-first list of running jobs. It can stop its head, remove jobs,
 * stop everything within a time limit and report changes through a callback. A fake job stands in
 * for a worker: it records each stop and, when it cooperates, removes itself as a finishing worker
 * would.
 */
#include "scripting/RunningJobList.h"

#include <gtest/gtest.h>

#include <string>

using namespace tovan;

namespace {

// A job that records its stop and, when it cooperates, leaves the list as a finishing worker does.
class FakeJob final : public RunningJob
{
public:
    FakeJob(RunningJobList &list, std::string name, bool endsWhenStopped, std::vector<std::string> &stopped)
        : m_list(list), m_name(std::move(name)), m_endsWhenStopped(endsWhenStopped), m_stopped(stopped)
    {
    }
    // A job that ignores its stop stays in the list until the list itself drops it.
    void stop() override
    {
        m_stopped.push_back(m_name);
        if (m_endsWhenStopped)
            m_list.remove(*this);
    }

private:
    RunningJobList &m_list;
    std::string m_name;
    bool m_endsWhenStopped;
    std::vector<std::string> &m_stopped;
};

TEST(RunningJobListTest, StopActsOnTheNewestJobAndAJobLeavesOnce)
{
    RunningJobList list;
    std::vector<std::string> stopped;
    int changes = 0;
    list.setChangedCallback([&] { ++changes; });
    auto older = std::make_shared<FakeJob>(list, "older", true, stopped);
    list.add(older);
    list.add(std::make_shared<FakeJob>(list, "newer", true, stopped));

    // The job added last is the head, so it is the one stopped.
    EXPECT_TRUE(list.stopHead());
    EXPECT_EQ(stopped, std::vector<std::string>{"newer"});
    EXPECT_EQ(list.head(), older);
    EXPECT_TRUE(list.remove(*older));
    EXPECT_FALSE(list.remove(*older)); // a stop and a natural end never unregister twice
    EXPECT_FALSE(list.stopHead());
    EXPECT_EQ(changes, 2);
}

TEST(RunningJobListTest, StopAllEndsEvenWhenJobsIgnoreTheirStop)
{
    RunningJobList list;
    std::vector<std::string> stopped;
    list.add(std::make_shared<FakeJob>(list, "stubborn", false, stopped));
    list.add(std::make_shared<FakeJob>(list, "willing", true, stopped));
    list.add(std::make_shared<FakeJob>(list, "stubborn too", false, stopped));

    // Jobs are stopped newest first, and the list ends empty even though two jobs ignored their
    // stop.
    EXPECT_EQ(list.stopAll(std::chrono::seconds(10)), 0u);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(stopped, (std::vector<std::string>{"stubborn too", "willing", "stubborn"}));

    list.add(std::make_shared<FakeJob>(list, "never stopped", false, stopped));
    // With no time to wait, one job is counted, yet the list is still emptied.
    EXPECT_EQ(list.stopAll(std::chrono::milliseconds(0)), 1u);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
