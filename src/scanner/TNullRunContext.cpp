/*
 * Empty bodies: without a host, messages and reports are dropped and nothing arrives.
 */
#include "scanner/TNullRunContext.h"

void TNullRunContext::Start() {}

void TNullRunContext::Send(const TString &, const TString &) {}

void TNullRunContext::ReportProgress(int, int) {}

void TNullRunContext::ReportCurrentPlugin(const TString &) {}

void TNullRunContext::ProcessMessages() {}
