"""The tarnel application kit."""
