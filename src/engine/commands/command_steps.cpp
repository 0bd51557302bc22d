#include "engine/commands/command_steps.h"

#include "engine/window/step_families.h"

int32_t CommandSteps::start_upload_command(TransferWindow* tw) { return ::start_upload_command(tw); }
int32_t CommandSteps::start_verbose_list_command(TransferWindow* tw) { return ::start_verbose_list_command(tw); }
int32_t CommandSteps::start_resume_command(TransferWindow* tw) { return ::start_resume_command(tw); }
bool CommandSteps::name_opens_for_editing(TransferWindow* tw, const std::string& name)
{
    return ::name_opens_for_editing(tw, name);
}
bool CommandSteps::is_media_name(TransferWindow* tw, const std::string& name) { return ::is_media_name(tw, name); }
void CommandSteps::do_poll_connect_error(TransferWindow* tw, DomainError error) { ::do_poll_connect_error(tw, error); }
void CommandSteps::schedule_reconnect(TransferWindow* tw) { ::schedule_reconnect(tw); }
void CommandSteps::resume_apple_event(TransferWindow* tw, DomainError result) { ::resume_apple_event(tw, result); }
uint32_t CommandSteps::suspended_event_class(uint64_t id) { return ::suspended_event_class(id); }
void CommandSteps::end_recursive_operation(TransferWindow* tw, DomainError result)
{
    ::end_recursive_operation(tw, result);
}
void CommandSteps::new_connection_window(TransferWindow* tw, DomainError error) { ::new_connection_window(tw, error); }
