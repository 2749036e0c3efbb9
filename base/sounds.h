// The beeper tunes: each plays its steps to the end and leaves the beeper silent.
#pragma once

void end_sound();

void sound_error();
void sound_reward_1();
void sound_reward_2();
void sound_reward_3();
void sound_black_hole();
void sound_miss();
void sound_goodbye();
void sound_jingle();
void sound_accept();
void sound_ready();
void sound_refuse();
void sound_pass();
void sound_ask_quit();
void sound_usage();
void sound_call_parent();
void sound_panic();
void sound_game_over();
