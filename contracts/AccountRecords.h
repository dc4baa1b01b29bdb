// The device and account records: the push registration, the account's settings and the
// document of the account export.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/EscalationRecords.h"
#include "contracts/JournalRecords.h"
#include "contracts/ProjectRecords.h"
#include "contracts/RecordCoding.h"
#include "contracts/RunnerRecords.h"
#include "contracts/SummaryRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// This computer's registration for push notifications.
struct DeviceRegistration {
    std::string token;
    DevicePlatform platform;

    static constexpr auto fields() {
        return std::tuple{
            field("token", &DeviceRegistration::token),
            field("platform", &DeviceRegistration::platform)
        };
    }
};

// A registered device; its `id` names the registration to delete on signing out.
struct Device {
    std::string id;
    DevicePlatform platform;
    std::string registeredAt;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Device::id),
            field("platform", &Device::platform),
            field("registeredAt", &Device::registeredAt)
        };
    }
};

// Which push notifications the account receives, one switch per field.
struct NotificationSettings {
    bool urgent = false;
    bool weeklySummary = false;
    bool runnerSilent = false;

    static constexpr auto fields() {
        return std::tuple{
            field("urgent", &NotificationSettings::urgent),
            field("weeklySummary", &NotificationSettings::weeklySummary),
            field("runnerSilent", &NotificationSettings::runnerSilent)
        };
    }
};

// The account's settings; `name` is none when no name is set.
struct AccountSettings {
    std::optional<std::string> name;
    std::string timeZone;
    NotificationSettings notifications;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &AccountSettings::name),
            field("timeZone", &AccountSettings::timeZone),
            field("notifications", &AccountSettings::notifications)
        };
    }
};

// Everything the account holds, as the export document states it.
struct AccountExport {
    std::string exportedAt;
    AccountSettings settings;
    std::vector<Project> projects;
    std::vector<Runner> runners;
    std::vector<Escalation> escalations;
    std::vector<JournalEntry> journal;
    std::vector<Hypothesis> hypotheses;

    static constexpr auto fields() {
        return std::tuple{
            field("exportedAt", &AccountExport::exportedAt),
            field("settings", &AccountExport::settings),
            field("projects", &AccountExport::projects),
            field("runners", &AccountExport::runners),
            field("escalations", &AccountExport::escalations),
            field("journal", &AccountExport::journal),
            field("hypotheses", &AccountExport::hypotheses)
        };
    }
};

}
